// `rules`: the game's numbers as the content tunes them. Every number is read from the classes'
// defaults through the reflection (property paths, reflected getters), so the listing follows the
// content and any tuning given with it.
#include "palecrest/Designer.h"

#include "Match/GameProbes.h"
#include "Object/PropertyPath.h"
#include "Object/Reflection.h"

// The enemy record is a plain member of the game's game mode, not reflected: read it natively.
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "Palecrest/Observation/DifficultyNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace PalecrestHost
{
namespace
{
std::string Number(double V)
{
    char Buffer[32];
    std::snprintf(Buffer, sizeof(Buffer), "%g", V);
    return Buffer;
}

// Values as a designer reads them: numbers short, vectors in brackets.
std::string Text(const FValue& V)
{
    if (const auto* D = std::get_if<double>(&V))
    {
        return Number(*D);
    }
    if (const auto* Vec = std::get_if<FVector>(&V))
    {
        return "(" + Number(Vec->X) + ", " + Number(Vec->Y) + ", " + Number(Vec->Z) + ")";
    }
    // Other kinds of value, int64 among them, keep the form ValueToString gives them.
    return ValueToString(V);
}

// Writes each field as its name, a space and its value, so two fields A = 1 and B = 2 give "{A 1,
// B 2}". Data is the address of the struct itself, not of the object that holds it. A null Data
// still lists the field names, each with "?" for its value, because a field's Get needs an address
// to read from.
std::string StructText(const FStruct& S, const void* Data)
{
    std::string Out = "{";
    for (size_t I = 0; I < S.Fields.size(); ++I)
    {
        Out += (I ? ", " : "") + S.Fields[I].Name + " " + (Data ? Text(S.Fields[I].Get(Data)) : "?");
    }
    return Out + "}";
}

// A reading of the defaults object by path; "n/a" when the class has no such value.
std::string Read(const UObject* Obj, const std::string& Path)
{
    // A failed lookup is reported through the Error text, so Value is used only while Error is
    // empty.
    const FPathValue V = GetPropertyByPath(Obj, Path);
    return V.Error.empty() ? Text(V.Value) : "n/a";
}

// Reads a value that is exposed through a getter rather than a property. A missing function, one
// that cannot be invoked, one that takes parameters and a call that fails all end as "n/a", so one
// absent getter does not stop the listing.
std::string Call(const UObject* Obj, const char* Getter)
{
    const FFunction* F = Obj->GetClass()->FindFunction(Getter);
    if (!F || !F->Invoke || !F->Params.empty())
    {
        return "n/a";
    }
    // Invoke takes a mutable object, hence the cast. The object passed here is a class's shared
    // defaults object, so Getter must name a function that changes nothing: a change would show in
    // later readings.
    const FInvokeResult R = F->Invoke(const_cast<UObject*>(Obj), {});
    return R.bOk ? Text(R.Result) : "n/a";
}

// For values kept on a named subobject: the subobject is found first, and Property is then a path
// that starts from it.
std::string SubobjectValue(const UObject* Obj, const char* Subobject, const char* Property)
{
    const UObject* Sub = Obj->FindSubobject(Subobject);
    return Sub ? Read(Sub, Property) : "n/a";
}

// Right-aligns S in a column: "combo" at width 9 gets four spaces in front. A text as wide as the
// column or wider is not cut; it gets one space after it, so that it does not run into the next
// column.
std::string Padded(std::string S, size_t Width)
{
    return S.size() >= Width ? S + " " : std::string(Width - S.size(), ' ') + S;
}

// The classes content made from a native class (its script subclasses), by name.
std::vector<UClass*> ScriptClassesOf(const char* NativeName)
{
    std::vector<UClass*> Out;
    // A name with no class behind it leaves Native null, and the test in the loop then lets
    // nothing through, so callers get an empty list and print nothing.
    UClass* Native = GameProbes::ClassNamed(NativeName);
    for (UClass* C : FClassRegistry::All())
    {
        if (Native && C->IsScriptClass() && C->IsChildOf(Native))
        {
            Out.push_back(C);
        }
    }
    // Sorted by name so that the listing does not depend on the order in which the registry holds
    // the classes.
    std::sort(Out.begin(), Out.end(),
              [](const UClass* A, const UClass* B) { return A->GetName() < B->GetName(); });
    return Out;
}

// Every step of the three chains: its statistics and its hitbox's extent.
void PrintAttackSteps(const UObject* D, std::ostream& Out)
{
    // Each pair is a column's heading and the field of the step's statistics printed under it. The
    // heading row and the value rows both walk this table, so a new entry adds a whole column.
    static const std::pair<const char*, const char*> Columns[] = {
        {"start", "AttackStart"},         {"end", "AttackEnd"},
        {"combo", "AttackComboRecovery"}, {"full", "AttackFullRecovery"},
        {"damage", "AttackDamage"},       {"energy", "AttackEnergyIncrease"},
        {"stun", "HitStunDuration"},      {"air stun", "AirHitStunDuration"},
    };
    // The second text is the prefix from which both property names of a step are built:
    // LightGroundAttack leads to LightGroundAttackStats[0] and to LightGroundAttackOneHitbox.
    static const std::pair<const char*, const char*> Chains[] = {{"light ground", "LightGroundAttack"},
                                                                 {"light air", "LightAirAttack"},
                                                                 {"heavy ground", "HeavyGroundAttack"}};
    // The hitbox properties spell out the step's number while the statistics are indexed from 0,
    // so Steps[0] belongs with Stats[0] and with the label that ends in 1.
    static const char* Steps[] = {"One", "Two", "Three"};
    // The two spaces and the sixteen after them make 18 columns, the same as the four spaces and
    // the label of 14 in the rows below, so headings stand over their values.
    Out << "  attack steps (seconds from the step's start):\n  " << std::string(16, ' ');
    for (const auto& [Column, Field] : Columns)
    {
        Out << Padded(Column, 9);
    }
    Out << "  hitbox extent\n";
    for (const auto& [Chain, Prefix] : Chains)
    {
        for (int I = 0; I < 3; ++I)
        {
            const std::string Label = std::string(Chain) + " " + std::to_string(I + 1);
            const std::string Stats = std::string(Prefix) + "Stats[" + std::to_string(I) + "]";
            // The longest labels, such as "heavy ground 1", have exactly 14 characters and get no
            // padding. The subtraction is unsigned, so a longer chain name needs a larger width
            // here and in the heading row.
            Out << "    " << Label << std::string(14 - Label.size(), ' ');
            for (const auto& [Column, Field] : Columns)
            {
                // For the first light ground step and the first column this reads the path
                // "LightGroundAttackStats[0].AttackStart".
                Out << Padded(Read(D, Stats + "." + Field), 9);
            }
            Out << "  " << Read(D, std::string(Prefix) + Steps[I] + "Hitbox.BoxExtent") << "\n";
        }
    }
}

// Prints one player class from its defaults object, so no level or world is needed. Each number is
// looked up separately by path; a property that was renamed or removed shows as "n/a" in its place
// and the rest of the text stays.
void PrintPlayer(UClass* Class, std::ostream& Out)
{
    const UObject* D = Class->GetDefaultObject();
    Out << Class->GetName() << " (the player, " << Class->GetNativeClass()->GetName() << ")\n";
    Out << "  health " << Read(D, "HealthComponent.MaxHealthAllowed") << "; energy "
        << Read(D, "EnergyComponent.CurrentEnergy") << " of " << Read(D, "EnergyComponent.MaxEnergy")
        << ", regenerates " << Read(D, "EnergyComponent.EnergyRegenPerSecond") << " per second\n";
    PrintAttackSteps(D, Out);
    Out << "  air slam: damage " << Read(D, "HeavyAirSlamStats.Damage") << ", energy "
        << Read(D, "HeavyAirSlamStats.EnergyIncrease") << ", stun "
        << Read(D, "HeavyAirSlamStats.HitStunDuration") << " (air "
        << Read(D, "HeavyAirSlamStats.AirHitStunDuration") << "), knock-up "
        << Read(D, "HeavyAirSlamStats.KnockUpStrength") << ", recovery "
        << Read(D, "HeavyAirSlamStats.RecoveryTime") << " s, jump delay "
        << Read(D, "HeavyAirSlamStats.JumpDelay") << " s; hitbox extent "
        << Read(D, "HeavyAirSlamAttackHitbox.BoxExtent") << "\n";
    Out << "  dash: strength " << Read(D, "DashStrength") << ", effect from "
        << Read(D, "DashTiming.StartupTime") << " to " << Read(D, "DashTiming.EffectDuration")
        << " s, ends at " << Read(D, "DashTiming.EndTime") << " s, cooldown "
        << Read(D, "DashTiming.Cooldown") << " s\n";
    // Take-off speed, air control and walk speed are read from the CharMoveComp subobject, while
    // the delay and the gravity scale are properties of the character itself.
    Out << "  jump: take-off speed " << SubobjectValue(D, "CharMoveComp", "JumpZVelocity") << ", delay "
        << Read(D, "JumpDelay") << " s, air control " << SubobjectValue(D, "CharMoveComp", "AirControl")
        << ", gravity scale " << Read(D, "DefaultGravityScale") << ", walk speed "
        << SubobjectValue(D, "CharMoveComp", "MaxWalkSpeed") << "\n";
    Out << "  special offensive: costs " << Read(D, "SpecialAbilityStats.OffensiveEnergyCost")
        << " energy, pulses of " << Read(D, "SpecialAbilityStats.OffensiveDamageAmount") << " damage from "
        << Read(D, "SpecialAbilityStats.OffensiveDamageStart") << " s every "
        << Read(D, "SpecialAbilityStats.OffensiveDamageInterval") << " s until "
        << Read(D, "SpecialAbilityStats.OffensiveDamageEnd") << " s, stun "
        << Read(D, "SpecialAbilityStats.OffensiveHitStunDurationPerHit") << " (air "
        << Read(D, "SpecialAbilityStats.OffensiveAirHitStunDurationPerHit") << "), recovery "
        << Read(D, "SpecialAbilityStats.OffensiveRecoveryTime") << " s; hitbox extent "
        << Read(D, "SpecialOffensiveHitbox.BoxExtent") << "\n";
    Out << "  special heal: costs " << Read(D, "SpecialAbilityStats.HealEnergyCost") << " energy, heals "
        << Read(D, "SpecialAbilityStats.HealAmount") << " after " << Read(D, "SpecialAbilityStats.HealDelay")
        << " s, recovery " << Read(D, "SpecialAbilityStats.HealRecoveryTime") << " s\n";
}

// Prints an enemy class in the same way as PrintPlayer, with a single attack in place of the
// chains. The window is the time between AttackStart and AttackEnd; AttackFullRecovery is when the
// whole attack ends, and PrintDoctorAgainst takes it as the time between two strikes.
void PrintEnemy(UClass* Class, std::ostream& Out)
{
    const UObject* D = Class->GetDefaultObject();
    Out << Class->GetName() << " (an enemy, " << Class->GetNativeClass()->GetName() << ")\n";
    Out << "  health " << Read(D, "HealthComponent.MaxHealthAllowed") << "; walk speed "
        << SubobjectValue(D, "CharMoveComp", "MaxWalkSpeed") << "\n";
    Out << "  attack: window " << Read(D, "AttackStats.AttackStart") << " to "
        << Read(D, "AttackStats.AttackEnd") << " s, ends at " << Read(D, "AttackStats.AttackFullRecovery")
        << " s, damage " << Read(D, "AttackStats.AttackDamage") << ", stun "
        << Read(D, "AttackStats.HitStunDuration") << " s; hitbox extent " << Read(D, "AttackHitbox.BoxExtent")
        << "\n";
}

// One difficulty level with the two numbers read back from the game mode after that level was set.
struct FDifficultyPair
{
    // Not owned: it points at the name in the DifficultyNames table.
    const char* Level;
    int64 NumAggressive;
    int64 NumAttacking;
};

// What each level pushes into the enemy record, on a game mode of its own made here, after the
// tuning's game-mode calls when they are written for this class.
std::vector<FDifficultyPair> DifficultyPairs(UClass* Class, const FTuning& Tuning)
{
    // A fresh object is used because the calls below change its state; the class's defaults object
    // stays as it was. It is destroyed on return, after the numbers have been copied out.
    std::unique_ptr<UObject> Made(Class->CreateObject());
    auto* GameMode = dynamic_cast<APalecrestGameMode*>(Made.get());
    const FFunction* Set = Class->FindFunction("SetDifficultyLevel");
    // An empty list tells the callers that this class has no difficulties to show:
    // PrintDifficulties then prints nothing, not even its heading.
    if (!GameMode || !Set || !Set->Invoke)
    {
        return {};
    }
    // The test also accepts classes derived from the one the tuning names, so tuning written for a
    // base game mode reaches its subclasses.
    if (Tuning.GameMode && Class->IsChildOf(Tuning.GameMode->Class))
    {
        // The calls are made in the order written and before any difficulty is set, so each
        // reading below is taken from a tuned game mode. A function this class does not have is
        // passed over.
        for (const FLevelCall& Call : Tuning.GameMode->Calls)
        {
            const FFunction* F = Class->FindFunction(Call.Function);
            std::vector<FValue> Args;
            for (const FLevelValue& A : Call.Args)
            {
                Args.push_back(A.Value);
            }
            if (F && F->Invoke)
            {
                F->Invoke(GameMode, Args);
            }
        }
    }
    std::vector<FDifficultyPair> Out;
    // One game mode goes through all the levels in table order, so the numbers are copied out
    // straight after each call, before the next level is set. A level whose call fails is left
    // out, and the result can be shorter than the table.
    for (const FDifficultyName& Level : DifficultyNames)
    {
        if (Set->Invoke(GameMode, {std::string(Level.ValueName)}).bOk)
        {
            Out.push_back({Level.ValueName, static_cast<int64>(GameMode->CommonKnowledge.GetNumAggressive()),
                           static_cast<int64>(GameMode->CommonKnowledge.GetNumAttacking())});
        }
    }
    return Out;
}

// Prints one line per level from DifficultyPairs, which works on a game mode made for the purpose.
// The defaults object would not do, as the numbers appear only once a level has been set.
void PrintDifficulties(UClass* Class, const FTuning& Tuning, std::ostream& Out)
{
    const std::vector<FDifficultyPair> Pairs = DifficultyPairs(Class, Tuning);
    if (Pairs.empty())
    {
        return;
    }
    Out << Class->GetName() << " (difficulty: the enemies aggressive at once, and the attacking value)\n";
    for (const FDifficultyPair& P : Pairs)
    {
        Out << "  " << P.Level << ": " << P.NumAggressive << " aggressive, attacking " << P.NumAttacking
            << "\n";
    }
}

// Reads the count, the delays and the active state through the spawner's getters, and the launch
// strength as a property.
void PrintSpawner(UClass* Class, std::ostream& Out)
{
    const UObject* D = Class->GetDefaultObject();
    const std::string Count = Call(D, "GetNumToSpawn");
    Out << Class->GetName() << " (spawner defaults; a level's calls change them)\n";
    // The count is compared as text because Call has already formatted it. The note is added for
    // exactly -1; "n/a" and other counts are printed alone.
    Out << "  active " << Call(D, "GetIsActive") << ", spawns " << Count
        << (Count == "-1" ? " (-1: without limit)" : "") << ", delay " << Call(D, "GetMinSpawnDelay")
        << " to " << Call(D, "GetMaxSpawnDelay") << " s, launch strength " << Read(D, "LaunchStrength")
        << "\n";
}

// Any other class: its properties with their values and descriptions.
void PrintProperties(UClass* Class, std::ostream& Out)
{
    // Where the native class cannot be created there is no defaults object to ask for, so D stays
    // null and each property is listed with "-" as its value.
    const UObject* D = Class->GetNativeClass()->CanCreate() ? Class->GetDefaultObject() : nullptr;
    Out << Class->GetName() << "\n";
    for (const FProperty* P : Class->AllProperties())
    {
        // A property that neither the editor nor scripts can reach is no tuning number, so it is
        // skipped.
        if (P->Edit == EEditAccess::None && P->Script == EScriptAccess::None)
        {
            continue;
        }
        Out << "  " << P->Name << " = " << (D ? PropertyValueText(D, *P) : std::string("-"))
            << (P->Description.empty() ? "" : "  (" + P->Description + ")") << "\n";
    }
}

// What each of the content's pickups grants: the values its script class adds.
void PrintPickups(std::ostream& Out)
{
    for (UClass* C : ScriptClassesOf("APickup"))
    {
        const UObject* D = C->GetDefaultObject();
        Out << C->GetName() << " (a pickup, " << C->GetNativeClass()->GetName() << "): active "
            << Read(D, "bIsActive");
        // Properties holds what this class itself declares, unlike the AllProperties used in
        // PrintProperties, so what a pickup inherits is not repeated here.
        for (const FProperty& P : C->Properties)
        {
            Out << ", " << P.Name << " " << PropertyValueText(D, P);
        }
        Out << "\n";
    }
}

// Picks the form of listing from the class's ancestry. The branches are tried in order and the
// first match decides; a class that matches none of them gets the plain property list.
bool PrintRulesOf(UClass* Class, const FTuning& Tuning, std::ostream& Out)
{
    // A name the registry cannot find counts as no match, so the choice moves on to the next
    // branch.
    const auto Is = [Class](const char* Name)
    {
        const UClass* C = GameProbes::ClassNamed(Name);
        return C && Class->IsChildOf(C);
    };
    if (Is("ACharacterSelvane"))
    {
        PrintPlayer(Class, Out);
    }
    else if (Is("ACharacterDoctor"))
    {
        PrintEnemy(Class, Out);
    }
    else if (Is("APalecrestGameMode"))
    {
        PrintDifficulties(Class, Tuning, Out);
    }
    else if (Is("ASpawner"))
    {
        PrintSpawner(Class, Out);
    }
    else
    {
        PrintProperties(Class, Out);
    }
    return true;
}
// Like Read, but gives a number to compute with instead of text. Doubles and int64 values are
// accepted; a failed path or another kind of value gives nullopt, which the derived figures turn
// into "n/a".
std::optional<double> NumberAt(const UObject* Obj, const std::string& Path)
{
    const FPathValue V = GetPropertyByPath(Obj, Path);
    if (!V.Error.empty())
    {
        return std::nullopt;
    }
    if (const auto* D = std::get_if<double>(&V.Value))
    {
        return *D;
    }
    const auto* I = std::get_if<int64>(&V.Value);
    return I ? std::optional<double>(static_cast<double>(*I)) : std::nullopt;
}

// Pattern must hold exactly one conversion for a double, as V is the only argument: 12.345 gives
// "12.3" with the default and "12" with "%.0f".
std::string Fixed(double V, const char* Pattern = "%.1f")
{
    char Buffer[32];
    std::snprintf(Buffer, sizeof(Buffer), Pattern, V);
    return Buffer;
}

// Damage over the time an attack holds the attacker: its full recovery.
std::string DamagePerSecond(std::optional<double> Damage, std::optional<double> Recovery)
{
    // Damage 10 with a recovery of 0.8 s gives 12.5. A recovery of zero or less gives "n/a" rather
    // than a division by zero.
    return Damage && Recovery && *Recovery > 0 ? Fixed(*Damage / *Recovery) : "n/a";
}

// Rounds up, since a last partial hit still has to land: health 100 against damage 30 is 3.33 and
// gives "4". An attack without damage gives "never".
std::string HitsToKill(std::optional<double> Damage, std::optional<double> Health)
{
    if (!Damage || !Health)
    {
        return "n/a";
    }
    // The lower bound of 1 keeps a health of zero from reading as no hits at all.
    return *Damage <= 0 ? "never" : Fixed(std::max(1.0, std::ceil(*Health / *Damage)), "%.0f");
}

// Each attack of the player: its damage over its full recovery, and hits to bring a doctor down.
void PrintPlayerAgainst(const UObject* Player, const UObject* Doctor, const std::string& DoctorName,
                        std::ostream& Out)
{
    const auto DoctorHealth = NumberAt(Doctor, "HealthComponent.MaxHealthAllowed");
    Out << "  " << Player->GetClass()->GetName() << "'s attacks against " << DoctorName << " (health "
        << (DoctorHealth ? Fixed(*DoctorHealth, "%g") : "n/a") << "):\n";
    Out << "    " << std::string(16, ' ') << Padded("damage/s", 9) << Padded("hits", 7) << "\n";
    static const std::pair<const char*, const char*> Chains[] = {{"light ground", "LightGroundAttackStats"},
                                                                 {"light air", "LightAirAttackStats"},
                                                                 {"heavy ground", "HeavyGroundAttackStats"}};
    // Formats one attack's line. It captures the doctor's health by reference, so chain steps and
    // the air slam are measured against the same value.
    const auto Row =
        [&](const std::string& Label, std::optional<double> Damage, std::optional<double> Recovery)
    {
        Out << "    " << Label << std::string(Label.size() < 16 ? 16 - Label.size() : 1, ' ')
            << Padded(DamagePerSecond(Damage, Recovery), 9) << Padded(HitsToKill(Damage, DoctorHealth), 7)
            << "\n";
    };
    for (const auto& [Chain, Stats] : Chains)
    {
        for (int I = 0; I < 3; ++I)
        {
            const std::string Step = std::string(Stats) + "[" + std::to_string(I) + "].";
            Row(std::string(Chain) + " " + std::to_string(I + 1), NumberAt(Player, Step + "AttackDamage"),
                NumberAt(Player, Step + "AttackFullRecovery"));
        }
    }
    // The air slam has a record of its own with other field names: Damage and RecoveryTime instead
    // of AttackDamage and AttackFullRecovery.
    Row("air slam", NumberAt(Player, "HeavyAirSlamStats.Damage"),
        NumberAt(Player, "HeavyAirSlamStats.RecoveryTime"));
}

// A doctor striking without pause, and how long the player lasts against every doctor allowed to
// press at once, at each difficulty of each game mode.
void PrintDoctorAgainst(const UObject* Doctor, const UObject* Player, const FTuning& Tuning,
                        std::ostream& Out)
{
    const auto Damage = NumberAt(Doctor, "AttackStats.AttackDamage");
    const auto Recovery = NumberAt(Doctor, "AttackStats.AttackFullRecovery");
    const auto PlayerHealth = NumberAt(Player, "HealthComponent.MaxHealthAllowed");
    const std::string Dps = DamagePerSecond(Damage, Recovery);
    Out << "  " << Doctor->GetClass()->GetName() << ": " << Dps << " damage per second against "
        << Player->GetClass()->GetName() << " (" << (Damage ? Fixed(*Damage, "%g") : "n/a") << " every "
        << (Recovery ? Fixed(*Recovery, "%g") : "n/a") << " s)\n";
    for (UClass* Mode : ScriptClassesOf("APalecrestGameMode"))
    {
        Out << "  seconds to defeat " << Player->GetClass()->GetName() << " (health "
            << (PlayerHealth ? Fixed(*PlayerHealth, "%g") : "n/a")
            << ") with every aggressive doctor striking, " << Mode->GetName() << ":";
        // The first level follows the colon after a space, and later ones follow a comma.
        const char* Separator = " ";
        for (const FDifficultyPair& P : DifficultyPairs(Mode, Tuning))
        {
            // Dps is something other than "n/a" only when both numbers exist and the recovery is
            // above zero, so this test also guards the two dereferences and the division. With
            // damage 10, recovery 2 and three aggressive doctors it gives 15 per second.
            const double PerSecond =
                Dps == "n/a" ? 0.0 : static_cast<double>(P.NumAggressive) * *Damage / *Recovery;
            // Health 100 at 15 per second gives "6.7 s". With no damage arriving, or with the
            // player's health unknown, the text is "never". The number in brackets is the count of
            // aggressive doctors used.
            Out << Separator << P.Level << " "
                << (PerSecond > 0 && PlayerHealth ? Fixed(*PlayerHealth / PerSecond) + " s"
                                                  : std::string("never"))
                << " (" << P.NumAggressive << ")";
            Separator = ", ";
        }
        Out << "\n";
    }
}

// Numbers worked out from the ones listed: what a designer would otherwise compute by hand.
void PrintDerived(const FTuning& Tuning, std::ostream& Out)
{
    // Each player class is set against each doctor class: one player and two doctors give two
    // blocks. If either list is empty, nothing is printed.
    for (UClass* PlayerClass : ScriptClassesOf("ACharacterSelvane"))
    {
        for (UClass* DoctorClass : ScriptClassesOf("ACharacterDoctor"))
        {
            const UObject* Player = PlayerClass->GetDefaultObject();
            const UObject* Doctor = DoctorClass->GetDefaultObject();
            Out << "Derived: " << PlayerClass->GetName() << " against " << DoctorClass->GetName() << "\n";
            PrintPlayerAgainst(Player, Doctor, DoctorClass->GetName(), Out);
            PrintDoctorAgainst(Doctor, Player, Tuning, Out);
        }
    }
}
} // namespace

// Formats one reflected property by its shape: a fixed array, then a single struct, then a plain
// value. Arrays come first because an array of structs has both ArrayDim and Struct set.
std::string PropertyValueText(const UObject* Defaults, const FProperty& P)
{
    if (P.ArrayDim > 0)
    {
        std::string Out = "[";
        for (int32 I = 0; I < P.ArrayDim; ++I)
        {
            Out += I ? ", " : "";
            // An array of structs needs the address of each element, as StructText reads fields
            // from there. Other arrays are read through GetElement, and "?" marks an element with
            // no way to read it.
            if (P.Struct && P.ElementAddress)
            {
                Out += StructText(*P.Struct, P.ElementAddress(Defaults, I));
            }
            else
            {
                Out += P.GetElement ? Text(P.GetElement(Defaults, I)) : "?";
            }
        }
        return Out + "]";
    }
    if (P.Struct)
    {
        // A single struct is asked for as element 0. Without an address its field names are still
        // printed, each with "?".
        return StructText(*P.Struct, P.ElementAddress ? P.ElementAddress(Defaults, 0) : nullptr);
    }
    return P.Get ? Text(P.Get(Defaults)) : "-";
}

// Returns ExitUsage when the tuning or the class name is not accepted. With no class name it
// prints the main script classes, the spawner, the pickups and then the derived figures.
int Rules(const std::string& ClassName, const FTuningArgs& TuningArgs, const FConsole& Console)
{
    // Tuning is applied before a single default is read, so that the listing and the derived
    // figures show tuned values. The returned record is passed on because its game-mode calls have
    // to be repeated on the objects DifficultyPairs makes.
    const std::optional<FTuning> Tuning = ApplyTuningArgs(TuningArgs, Console);
    if (!Tuning)
    {
        return ExitUsage;
    }
    if (!ClassName.empty())
    {
        UClass* Class = FClassRegistry::Find(ClassName);
        if (!Class)
        {
            Console.Err << "palecrest: rules: " << NoClassNamedText(ClassName) << "\n";
            return ExitUsage;
        }
        PrintRulesOf(Class, *Tuning, Console.Out);
        return ExitSuccess;
    }
    for (const char* Native : {"ACharacterSelvane", "ACharacterDoctor", "APalecrestGameMode"})
    {
        for (UClass* C : ScriptClassesOf(Native))
        {
            PrintRulesOf(C, *Tuning, Console.Out);
        }
    }
    // The spawner is listed from the native class itself, where the loop above goes through the
    // script classes made from it.
    for (const char* Native : {"ASpawner"})
    {
        if (UClass* C = GameProbes::ClassNamed(Native))
        {
            PrintRulesOf(C, *Tuning, Console.Out);
        }
    }
    PrintPickups(Console.Out);
    PrintDerived(*Tuning, Console.Out);
    return ExitSuccess;
}
} // namespace PalecrestHost
