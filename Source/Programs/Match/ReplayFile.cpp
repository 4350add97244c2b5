#include "Match/ReplayFile.h"

#include <algorithm>
#include <cmath>

using JsonLines::FLineError;
using JsonLines::Json;
using JsonLines::Rounded;
using JsonLines::VectorJson;

namespace
{
constexpr const char* ShapeKinds[] = {"none", "box", "sphere", "capsule"};
constexpr const char* DoctorStates[] = {"dead",        "striking",   "winding up", "air frozen",
                                        "hit stunned", "knocked up", "aggressive", "passive"};
constexpr EAttackKind AttackKinds[] = {EAttackKind::LightGround,      EAttackKind::LightAir,
                                       EAttackKind::HeavyGround,      EAttackKind::AirSlam,
                                       EAttackKind::SpecialOffensive, EAttackKind::Other};

template <class E, size_t N>
E FromName(const char* const (&Names)[N], const std::string& Name, const char* What)
{
    for (size_t I = 0; I < N; ++I)
    {
        if (Name == Names[I])
        {
            return static_cast<E>(I);
        }
    }
    throw FLineError(std::string("unknown ") + What + " \"" + Name + "\"");
}

EAttackKind AttackKindFromName(const std::string& Name)
{
    for (const EAttackKind K : AttackKinds)
    {
        if (Name == AttackKindName(K))
        {
            return K;
        }
    }
    throw FLineError("unknown attack kind \"" + Name + "\"");
}

FVector VectorFrom(const Json& Object, const char* Key)
{
    const std::vector<double> V = JsonLines::Numbers(JsonLines::Field(Object, Key), Key, 3);
    return FVector(JsonLines::ToFloat(V[0], Key), JsonLines::ToFloat(V[1], Key),
                   JsonLines::ToFloat(V[2], Key));
}

float FloatFrom(const Json& Object, const char* Key)
{
    return JsonLines::Float(Object, Key);
}

// A shape's size; with its place too for shapes that are not an actor's root.
Json ShapeJson(const FSnapShape& S, bool bWithPlace)
{
    Json J = {{"kind", ShapeKinds[static_cast<size_t>(S.Kind)]}};
    switch (S.Kind)
    {
    case FSnapShape::EKind::Box:
        J["extent"] = VectorJson(S.Extent);
        break;
    case FSnapShape::EKind::Sphere:
        J["radius"] = Rounded(S.Radius);
        break;
    case FSnapShape::EKind::Capsule:
        J["radius"] = Rounded(S.Radius);
        J["halfHeight"] = Rounded(S.HalfHeight);
        break;
    default:
        break;
    }
    if (bWithPlace)
    {
        J["center"] = VectorJson(S.Center);
        J["yaw"] = Rounded(S.Yaw);
    }
    return J;
}

FSnapShape ShapeFrom(const Json& J, const FVector& Center, float Yaw, bool bWithPlace)
{
    if (!J.is_object())
    {
        throw FLineError("a shape must be an object");
    }
    FSnapShape S;
    S.Kind = FromName<FSnapShape::EKind>(ShapeKinds, JsonLines::String(J, "kind"), "shape kind");
    S.Center = bWithPlace ? VectorFrom(J, "center") : Center;
    S.Yaw = bWithPlace ? FloatFrom(J, "yaw") : Yaw;
    switch (S.Kind)
    {
    case FSnapShape::EKind::Box:
        S.Extent = VectorFrom(J, "extent");
        break;
    case FSnapShape::EKind::Sphere:
        S.Radius = FloatFrom(J, "radius");
        break;
    case FSnapShape::EKind::Capsule:
        S.Radius = FloatFrom(J, "radius");
        S.HalfHeight = FloatFrom(J, "halfHeight");
        break;
    default:
        break;
    }
    return S;
}

Json ColourJson(const FColor& C)
{
    return Json::array({C.R, C.G, C.B, C.A});
}

FColor ColourFrom(const Json& Object, const char* Key)
{
    const std::vector<double> C = JsonLines::Numbers(JsonLines::Field(Object, Key), Key, 4);
    const auto Byte = [](double V) { return static_cast<uint8>(std::clamp(V, 0.0, 255.0)); };
    return FColor(Byte(C[0]), Byte(C[1]), Byte(C[2]), Byte(C[3]));
}

Json PlayerJson(const FSnapPlayer& P)
{
    Json J = {{"energy", Rounded(P.Energy, 10.0)},
              {"maxEnergy", Rounded(P.MaxEnergy, 10.0)},
              {"form", P.bLightForm ? "light" : "human"},
              {"combo", Json::array({P.LightGroundCombo, P.LightAirCombo, P.HeavyGroundCombo})},
              {"specialsLocked", P.SpecialsLocked},
              {"costs", Json::array({Rounded(P.HealCost), Rounded(P.OffensiveCost)})},
              {"controlYaw", Rounded(P.ControlYaw)}};
    if (P.Hitbox)
    {
        J["hitbox"] = ShapeJson(*P.Hitbox, true);
        J["hitbox"]["attack"] = AttackKindName(P.HitboxKind);
    }
    return J;
}

FSnapPlayer PlayerFrom(const Json& J)
{
    FSnapPlayer P;
    P.Energy = FloatFrom(J, "energy");
    P.MaxEnergy = FloatFrom(J, "maxEnergy");
    P.bLightForm = JsonLines::String(J, "form") == "light";
    const std::vector<double> Combo = JsonLines::Numbers(JsonLines::Field(J, "combo"), "combo", 3);
    const auto Step = [](double V) { return static_cast<uint8>(std::clamp(V, 0.0, 255.0)); };
    P.LightGroundCombo = Step(Combo[0]);
    P.LightAirCombo = Step(Combo[1]);
    P.HeavyGroundCombo = Step(Combo[2]);
    P.SpecialsLocked = JsonLines::String(J, "specialsLocked");
    const std::vector<double> Costs = JsonLines::Numbers(JsonLines::Field(J, "costs"), "costs", 2);
    P.HealCost = JsonLines::ToFloat(Costs[0], "costs");
    P.OffensiveCost = JsonLines::ToFloat(Costs[1], "costs");
    P.ControlYaw = FloatFrom(J, "controlYaw");
    if (const auto It = J.find("hitbox"); It != J.end())
    {
        P.Hitbox = ShapeFrom(*It, {}, 0.f, true);
        P.HitboxKind = AttackKindFromName(JsonLines::String(*It, "attack"));
    }
    return P;
}

Json ActorJson(const FSnapActor& A)
{
    Json J = {
        {"class", A.Class}, {"name", A.Name}, {"location", VectorJson(A.Location)}, {"yaw", Rounded(A.Yaw)}};
    if (A.Health)
    {
        J["health"] = *A.Health;
    }
    if (A.MaxHealth)
    {
        J["maxHealth"] = *A.MaxHealth;
    }
    if (A.Flags)
    {
        J["flags"] = *A.Flags;
    }
    if (A.Speed >= 0.5f)
    {
        J["speed"] = Rounded(A.Speed);
    }
    if (A.Shape.Kind != FSnapShape::EKind::None)
    {
        J["shape"] = ShapeJson(A.Shape, false);
    }
    if (A.Player)
    {
        J["player"] = PlayerJson(*A.Player);
    }
    if (A.Doctor)
    {
        J["doctor"] = {{"state", DoctorStates[static_cast<size_t>(A.Doctor->State)]},
                       {"aggressive", A.Doctor->bAggressive},
                       {"slot", A.Doctor->PassiveSlot}};
        if (A.Doctor->State == EDoctorState::Dead)
        {
            J["doctor"]["removedIn"] = Rounded(A.Doctor->RemovedIn, 1e4);
        }
    }
    if (A.Pickup)
    {
        J["pickup"] = {{"kind", A.Pickup->bEnergy ? "energy" : "health"}, {"active", A.Pickup->bActive}};
    }
    if (!A.Path.empty())
    {
        Json Path = Json::array();
        for (const FVector& P : A.Path)
        {
            Path.push_back(VectorJson(P));
        }
        J["path"] = std::move(Path);
    }
    if (A.Text)
    {
        J["text"] = {{"value", A.Text->Value},
                     {"colour", ColourJson(A.Text->Colour)},
                     {"age", Rounded(A.Text->Age, 1e4)},
                     {"life", Rounded(A.Text->Life, 1e4)}};
    }
    return J;
}

FSnapActor ActorFrom(const Json& J)
{
    if (!J.is_object())
    {
        throw FLineError("an actor must be an object");
    }
    FSnapActor A;
    A.Class = JsonLines::String(J, "class");
    A.Name = JsonLines::String(J, "name");
    A.Location = VectorFrom(J, "location");
    A.Yaw = FloatFrom(J, "yaw");
    if (J.contains("health"))
    {
        A.Health = static_cast<int32>(JsonLines::Integer(J, "health"));
    }
    if (J.contains("maxHealth"))
    {
        A.MaxHealth = static_cast<int32>(JsonLines::Integer(J, "maxHealth"));
    }
    if (const auto It = J.find("flags"); It != J.end())
    {
        if (!It->is_array() ||
            !std::all_of(It->begin(), It->end(), [](const Json& F) { return F.is_string(); }))
        {
            throw FLineError("\"flags\" must be an array of strings");
        }
        A.Flags = It->get<std::vector<std::string>>();
    }
    if (J.contains("speed"))
    {
        A.Speed = FloatFrom(J, "speed");
    }
    if (const auto It = J.find("shape"); It != J.end())
    {
        A.Shape = ShapeFrom(*It, A.Location, A.Yaw, false);
    }
    if (const auto It = J.find("player"); It != J.end())
    {
        A.Player = PlayerFrom(*It);
    }
    if (const auto It = J.find("doctor"); It != J.end())
    {
        FSnapDoctor D;
        D.State = FromName<EDoctorState>(DoctorStates, JsonLines::String(*It, "state"), "doctor state");
        D.bAggressive = JsonLines::Bool(*It, "aggressive");
        D.PassiveSlot = static_cast<int32>(JsonLines::Integer(*It, "slot"));
        D.RemovedIn = It->contains("removedIn") ? FloatFrom(*It, "removedIn") : 0.f;
        A.Doctor = D;
    }
    if (const auto It = J.find("pickup"); It != J.end())
    {
        A.Pickup = FSnapPickup{JsonLines::String(*It, "kind") == "energy", JsonLines::Bool(*It, "active")};
    }
    if (const auto It = J.find("path"); It != J.end())
    {
        if (!It->is_array())
        {
            throw FLineError("\"path\" must be an array of points");
        }
        for (const Json& Point : *It)
        {
            const std::vector<double> P = JsonLines::Numbers(Point, "path", 3);
            A.Path.emplace_back(JsonLines::ToFloat(P[0], "path"), JsonLines::ToFloat(P[1], "path"),
                                JsonLines::ToFloat(P[2], "path"));
        }
    }
    if (const auto It = J.find("text"); It != J.end())
    {
        FSnapText T;
        T.Value = JsonLines::String(*It, "value");
        T.Colour = ColourFrom(*It, "colour");
        T.Age = FloatFrom(*It, "age");
        T.Life = FloatFrom(*It, "life");
        A.Text = T;
    }
    return A;
}

Json CountsJson(const FSnapCounts& C)
{
    return {{"dealt", C.DamageDealt},
            {"taken", C.DamageTaken},
            {"alive", C.DoctorsAlive},
            {"aggressive", C.DoctorsAggressive},
            {"waiting", C.DoctorsWaiting}};
}

FSnapCounts CountsFrom(const Json& J)
{
    FSnapCounts C;
    C.DamageDealt = JsonLines::Integer(J, "dealt");
    C.DamageTaken = JsonLines::Integer(J, "taken");
    C.DoctorsAlive = static_cast<int32>(JsonLines::Integer(J, "alive"));
    C.DoctorsAggressive = static_cast<int32>(JsonLines::Integer(J, "aggressive"));
    C.DoctorsWaiting = static_cast<int32>(JsonLines::Integer(J, "waiting"));
    return C;
}

// The slots move with the player: written as offsets from the player, with the holders' names.
Json SlotsJson(const FFrameSnapshot& F)
{
    const FSnapActor* Player = F.PlayerActor();
    const FVector Centre = Player ? Player->Location : FVector();
    Json Offsets = Json::array();
    Json Holders = Json::array();
    for (size_t I = 0; I < F.PassiveSlots.size(); ++I)
    {
        Offsets.push_back(VectorJson(F.PassiveSlots[I] - Centre));
        const int32 H = I < F.SlotHolders.size() ? F.SlotHolders[I] : -1;
        Holders.push_back(H >= 0 && static_cast<size_t>(H) < F.Actors.size() ? Json(F.Actors[H].Name)
                                                                             : Json(nullptr));
    }
    return {{"offsets", std::move(Offsets)}, {"holders", std::move(Holders)}};
}

Json CameraJson(const FSnapCamera& C)
{
    return {{"location", VectorJson(C.Location)},
            {"rotation",
             Json::array({Rounded(C.Rotation.Pitch), Rounded(C.Rotation.Yaw), Rounded(C.Rotation.Roll)})},
            {"fov", Rounded(C.FieldOfView)},
            {"level", C.bLevelCamera}};
}

FSnapCamera CameraFrom(const Json& J)
{
    FSnapCamera C;
    C.Location = VectorFrom(J, "location");
    const FVector R = VectorFrom(J, "rotation");
    C.Rotation = FRotator(R.X, R.Y, R.Z);
    C.FieldOfView = FloatFrom(J, "fov");
    C.bLevelCamera = JsonLines::Bool(J, "level");
    return C;
}
} // namespace

void FReplayWriter::WriteHeader(const FSnapLevel& L)
{
    Json Geometry = Json::array();
    for (const FSnapLevel::FPiece& P : L.Geometry)
    {
        Geometry.push_back({{"name", P.Name}, {"shape", ShapeJson(P.Shape, true)}});
    }
    Json Spawns = Json::array();
    for (const FSnapLevel::FSpawn& S : L.Spawns)
    {
        Json J = {{"name", S.Name}, {"location", VectorJson(S.Location)}};
        if (S.Shape.Kind != FSnapShape::EKind::None)
        {
            J["shape"] = ShapeJson(S.Shape, true);
        }
        Spawns.push_back(std::move(J));
    }
    Json Header = {{"replay", ReplayFormatVersion},
                   {"level", L.Level},
                   {"seed", L.Seed},
                   {"difficulty", L.Difficulty},
                   {"numAggressive", L.NumAggressive ? Json(*L.NumAggressive) : Json(nullptr)},
                   {"numAttacking", L.NumAttacking ? Json(*L.NumAttacking) : Json(nullptr)},
                   {"fps", L.Fps},
                   {"geometry", std::move(Geometry)},
                   {"spawns", std::move(Spawns)}};
    // Named only for the players that say what they mean to do, so other replays stay as they were.
    if (L.Player.rfind("bot", 0) == 0)
    {
        Header["player"] = L.Player;
    }
    if (L.BranchFrame)
    {
        Header["branch"] = {{"frame", *L.BranchFrame},
                            {"tuning", Json::parse(L.BranchTuningJson, nullptr, true, true)}};
    }
    Out << JsonLines::Dump(Header) << '\n';
}

void FReplayWriter::WriteFrame(const FFrameSnapshot& F, Json Events)
{
    Json Line;
    Line["frame"] = F.Frame;
    Line["time"] = Rounded(F.Time, 1e6);
    Json Actors = Json::array();
    std::set<std::string> Present;
    for (const FSnapActor& A : F.Actors)
    {
        Present.insert(A.Name);
        Json J = ActorJson(A);
        std::string Text = JsonLines::Dump(J);
        auto& Last = LastActors[A.Name];
        if (Last != Text)
        {
            Last = std::move(Text);
            Actors.push_back(std::move(J));
        }
    }
    Json Gone = Json::array();
    for (auto It = LastActors.begin(); It != LastActors.end();)
    {
        if (Present.count(It->first))
        {
            ++It;
            continue;
        }
        Gone.push_back(It->first);
        It = LastActors.erase(It);
    }
    Line["actors"] = std::move(Actors);
    if (!Gone.empty())
    {
        Line["gone"] = std::move(Gone);
    }
    Line["events"] = std::move(Events);
    Json Effects = Json::array();
    for (const FSnapEffect& E : F.Effects)
    {
        Json R = {{"kind", E.bSound ? "sound" : "particle"},
                  {"asset", E.Asset},
                  {"location", VectorJson(E.Location)}};
        if (!E.AttachedTo.empty())
        {
            R["attachedTo"] = E.AttachedTo;
        }
        Effects.push_back(std::move(R));
    }
    Line["effects"] = std::move(Effects);
    if (F.Camera)
    {
        Line["camera"] = CameraJson(*F.Camera);
    }
    if (Json Counts = CountsJson(F.Counts); Counts != LastCounts)
    {
        LastCounts = Counts;
        Line["counts"] = std::move(Counts);
    }
    if (Json Slots = SlotsJson(F); Slots != LastSlots)
    {
        LastSlots = Slots;
        Line["slots"] = std::move(Slots);
    }
    if (F.Intent != LastIntent)
    {
        LastIntent = F.Intent;
        Line["intent"] = F.Intent;
    }
    Out << JsonLines::Dump(Line) << '\n';
}

namespace
{
FSnapLevel HeaderFrom(const Json& J)
{
    if (!J.contains("replay"))
    {
        throw FLineError(J.contains("frame")
                             ? "a replay of an older format without a header line; record it again"
                             : "not a replay: expected a header line with \"replay\"");
    }
    const int64_t Version = JsonLines::Integer(J, "replay");
    if (Version != ReplayFormatVersion)
    {
        throw FLineError("replay format version " + std::to_string(Version) + " is not supported (expected " +
                         std::to_string(ReplayFormatVersion) + ")");
    }
    FSnapLevel L;
    L.Level = JsonLines::String(J, "level");
    L.Seed = JsonLines::Unsigned(J, "seed");
    L.Difficulty = JsonLines::String(J, "difficulty");
    if (!JsonLines::Field(J, "numAggressive").is_null())
    {
        L.NumAggressive = static_cast<int32>(JsonLines::Integer(J, "numAggressive"));
    }
    if (!JsonLines::Field(J, "numAttacking").is_null())
    {
        L.NumAttacking = static_cast<int32>(JsonLines::Integer(J, "numAttacking"));
    }
    if (const auto It = J.find("player"); It != J.end())
    {
        if (!It->is_string())
        {
            throw FLineError("\"player\" must be a string");
        }
        L.Player = It->get<std::string>();
    }
    L.Fps = JsonLines::Number(J, "fps");
    if (!(L.Fps > 0.0))
    {
        throw FLineError("\"fps\" must be above 0");
    }
    for (const Json& P : JsonLines::Field(J, "geometry"))
    {
        L.Geometry.push_back(
            {JsonLines::String(P, "name"), ShapeFrom(JsonLines::Field(P, "shape"), {}, 0.f, true)});
    }
    for (const Json& S : JsonLines::Field(J, "spawns"))
    {
        FSnapLevel::FSpawn Spawn{JsonLines::String(S, "name"), VectorFrom(S, "location"), {}};
        if (const auto It = S.find("shape"); It != S.end())
        {
            Spawn.Shape = ShapeFrom(*It, {}, 0.f, true);
        }
        L.Spawns.push_back(std::move(Spawn));
    }
    if (const auto It = J.find("branch"); It != J.end())
    {
        L.BranchFrame = JsonLines::Unsigned(*It, "frame");
        L.BranchTuningJson = JsonLines::Dump(JsonLines::Field(*It, "tuning"));
    }
    return L;
}

const Json& ArrayField(const Json& J, const char* Key)
{
    const Json& V = JsonLines::Field(J, Key);
    if (!V.is_array())
    {
        throw FLineError(std::string("\"") + Key + "\" must be an array");
    }
    return V;
}

// Applies one frame line to the picture of the frame before it.
FFrameSnapshot NextFrame(const FFrameSnapshot& Previous, const Json& J, Json& Slots)
{
    FFrameSnapshot F;
    const int64_t Frame = JsonLines::Integer(J, "frame");
    if (Frame < 0)
    {
        throw FLineError("\"frame\" must not be negative");
    }
    F.Frame = static_cast<uint64>(Frame);
    F.Time = JsonLines::Number(J, "time");
    F.Counts = Previous.Counts;
    F.Intent = Previous.Intent;
    if (const auto It = J.find("intent"); It != J.end())
    {
        if (!It->is_string())
        {
            throw FLineError("\"intent\" must be a string");
        }
        F.Intent = It->get<std::string>();
    }
    std::vector<FSnapActor> Changed;
    for (const Json& A : ArrayField(J, "actors"))
    {
        Changed.push_back(ActorFrom(A));
    }
    std::set<std::string> Gone;
    if (const auto It = J.find("gone"); It != J.end())
    {
        if (!It->is_array())
        {
            throw FLineError("\"gone\" must be an array");
        }
        for (const Json& Name : *It)
        {
            Gone.insert(Name.is_string() ? Name.get<std::string>() : std::string());
        }
    }
    // Actors keep their spawn order: the ones still here, then the newcomers.
    std::map<std::string, size_t> ChangedIndex;
    for (size_t I = 0; I < Changed.size(); ++I)
    {
        ChangedIndex[Changed[I].Name] = I;
    }
    std::vector<bool> Used(Changed.size(), false);
    for (const FSnapActor& A : Previous.Actors)
    {
        if (Gone.count(A.Name))
        {
            continue;
        }
        if (const auto It = ChangedIndex.find(A.Name); It != ChangedIndex.end())
        {
            F.Actors.push_back(Changed[It->second]);
            Used[It->second] = true;
        }
        else
        {
            F.Actors.push_back(A);
        }
    }
    for (size_t I = 0; I < Changed.size(); ++I)
    {
        if (!Used[I])
        {
            F.Actors.push_back(std::move(Changed[I]));
        }
    }
    for (const Json& E : ArrayField(J, "effects"))
    {
        F.Effects.push_back({JsonLines::String(E, "kind") == "sound", JsonLines::String(E, "asset"),
                             VectorFrom(E, "location"), E.value("attachedTo", std::string())});
    }
    if (const auto It = J.find("camera"); It != J.end())
    {
        F.Camera = CameraFrom(*It);
    }
    if (const auto It = J.find("counts"); It != J.end())
    {
        F.Counts = CountsFrom(*It);
    }
    if (const auto It = J.find("slots"); It != J.end())
    {
        Slots = *It;
    }
    if (!Slots.is_null())
    {
        const Json& Offsets = ArrayField(Slots, "offsets");
        const Json& Holders = ArrayField(Slots, "holders");
        const FSnapActor* Player = F.PlayerActor();
        const FVector Centre = Player ? Player->Location : FVector();
        for (size_t I = 0; I < Offsets.size(); ++I)
        {
            const std::vector<double> O = JsonLines::Numbers(Offsets[I], "offsets", 3);
            F.PassiveSlots.push_back(Centre + FVector(JsonLines::ToFloat(O[0], "offsets"),
                                                      JsonLines::ToFloat(O[1], "offsets"),
                                                      JsonLines::ToFloat(O[2], "offsets")));
            int32 Holder = -1;
            if (I < Holders.size() && Holders[I].is_string())
            {
                for (size_t A = 0; A < F.Actors.size(); ++A)
                {
                    Holder =
                        F.Actors[A].Name == Holders[I].get<std::string>() ? static_cast<int32>(A) : Holder;
                }
            }
            F.SlotHolders.push_back(Holder);
        }
    }
    return F;
}
} // namespace

FReplayReadResult ReadReplay(const std::string& Path)
{
    FReplay Replay;
    bool bHeader = false;
    Json Slots;
    const std::string Error =
        JsonLines::Read(Path,
                        [&](const Json& Line, size_t)
                        {
                            if (!bHeader)
                            {
                                Replay.Level = HeaderFrom(Line);
                                bHeader = true;
                                return;
                            }
                            static const FFrameSnapshot Empty;
                            Replay.Frames.push_back(
                                NextFrame(Replay.Frames.empty() ? Empty : Replay.Frames.back(), Line, Slots));
                        });
    if (!Error.empty())
    {
        return {std::nullopt, Error};
    }
    if (!bHeader)
    {
        return {std::nullopt, Path + ":1: an empty file is not a replay"};
    }
    if (Replay.Frames.empty())
    {
        return {std::nullopt, Path + ": the replay holds no frame"};
    }
    return {std::move(Replay), {}};
}
