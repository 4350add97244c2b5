/*
 * Writes a match to a text file with one JSON object per line and reads it back frame by frame.
 * The first line is a header with the level; each line after it is one frame that gives, for
 * actors, counts, slots and intent, only what changed since the line before. A frame can therefore
 * be rebuilt only by applying the lines in order, so the stream stores full pictures along the way
 * and starts from the nearest one when asked to jump. Malformed content is reported by throwing
 * FLineError, which the stream turns into a message with the place in the file.
 */
#include "Match/ReplayFile.h"

#include <algorithm>
#include <cmath>

using JsonLines::FLineError;
using JsonLines::Json;
using JsonLines::Rounded;
using JsonLines::VectorJson;

namespace
{
// Indexed by the numeric value of FSnapShape::EKind when writing, and FromName turns the position
// back into the enum, so the order here must follow the enum. The words themselves are part of the
// file format: renaming one makes existing replays unreadable.
constexpr const char* ShapeKinds[] = {"none", "box", "sphere", "capsule"};
// Indexed by EDoctorState in the same way, so a state added to the enum needs its word here at the
// same position.
constexpr const char* DoctorStates[] = {"dead",        "striking",   "winding up", "air frozen",
                                        "hit stunned", "knocked up", "aggressive", "passive"};
// The kinds that can be read back. A kind left out of this list can still be written through
// AttackKindName, but reading it would end in an unknown attack kind error.
constexpr EAttackKind AttackKinds[] = {EAttackKind::LightGround,      EAttackKind::LightAir,
                                       EAttackKind::HeavyGround,      EAttackKind::AirSlam,
                                       EAttackKind::SpecialOffensive, EAttackKind::Other};

// The position of the name in the table is the enum's value: with ShapeKinds, "sphere" is found at
// 2 and becomes the enumerator with value 2. The match is exact, including case, and What only
// serves the error message.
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

// Compares against AttackKindName, the function the writer uses, so the words for attack kinds are
// kept in one place and cannot drift apart between writing and reading.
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
    // The kind is written even when there is no size to go with it; the kinds that fall to the
    // default case get no size field, and ShapeFrom expects none for them.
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

// The mirror of ShapeJson, and bWithPlace must have the value used when writing. When it is false
// the file holds no place for the shape, and the Center and Yaw passed in, those of the actor, are
// used instead.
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
    // Clamped before the cast because converting a double outside the range of uint8 is undefined
    // in C++. So 300 becomes 255, -5 becomes 0, and a fraction such as 127.9 is cut to 127.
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
    // A hitbox exists only during some frames, and its absence from the object is how the reader
    // knows there is none. It is written with its own place since it does not sit at the actor's
    // root, and the attack kind is stored inside it because it has no meaning without it.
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
    // Any word other than "light" counts as the human form; no error is raised for an unknown one.
    P.bLightForm = JsonLines::String(J, "form") == "light";
    const std::vector<double> Combo = JsonLines::Numbers(JsonLines::Field(J, "combo"), "combo", 3);
    // Combo steps are clamped like colours, so an out-of-range number in the file cannot reach the
    // cast to uint8.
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
        // The empty centre and zero yaw are placeholders: with bWithPlace true, ShapeFrom takes
        // both from the file.
        P.Hitbox = ShapeFrom(*It, {}, 0.f, true);
        P.HitboxKind = AttackKindFromName(JsonLines::String(*It, "attack"));
    }
    return P;
}

// WriteFrame compares the text made from this object with the actor's previous one, so everything
// put in here decides when an actor counts as changed. A field that moves each frame makes the
// actor appear on each line.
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
    // Speeds under 0.5 are left out, so an actor at 0.4 has no "speed" and is read back with the
    // default of FSnapActor. Tiny jitters of an actor at rest thus do not cause it to be written
    // again.
    if (A.Speed >= 0.5f)
    {
        J["speed"] = Rounded(A.Speed);
    }
    if (A.Shape.Kind != FSnapShape::EKind::None)
    {
        // Written without a place because this shape is the actor's root: ActorFrom passes the
        // actor's own location and yaw to ShapeFrom.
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
        // The countdown to removal only has meaning for a dead doctor; for the other states it is
        // left out and DoctorFrom sets it to 0.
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

std::vector<std::string> FlagsFrom(const Json& J)
{
    // The types are checked before the conversion so that a wrong one is raised as an FLineError.
    // The JSON library would throw an exception of its own, which the handlers in Open and
    // ReadNext do not catch.
    if (!J.is_array() || !std::all_of(J.begin(), J.end(), [](const Json& F) { return F.is_string(); }))
    {
        throw FLineError("\"flags\" must be an array of strings");
    }
    return J.get<std::vector<std::string>>();
}

FSnapDoctor DoctorFrom(const Json& J)
{
    JsonLines::AsObject(J, "\"doctor\"");
    FSnapDoctor D;
    D.State = FromName<EDoctorState>(DoctorStates, JsonLines::String(J, "state"), "doctor state");
    D.bAggressive = JsonLines::Bool(J, "aggressive");
    D.PassiveSlot = JsonLines::Int32(J, "slot");
    D.RemovedIn = J.contains("removedIn") ? FloatFrom(J, "removedIn") : 0.f;
    return D;
}

FSnapPickup PickupFrom(const Json& J)
{
    JsonLines::AsObject(J, "\"pickup\"");
    return FSnapPickup{JsonLines::String(J, "kind") == "energy", JsonLines::Bool(J, "active")};
}

std::vector<FVector> PathFrom(const Json& J)
{
    if (!J.is_array())
    {
        throw FLineError("\"path\" must be an array of points");
    }
    std::vector<FVector> Path;
    for (const Json& Point : J)
    {
        const std::vector<double> P = JsonLines::Numbers(Point, "path", 3);
        Path.emplace_back(JsonLines::ToFloat(P[0], "path"), JsonLines::ToFloat(P[1], "path"),
                          JsonLines::ToFloat(P[2], "path"));
    }
    return Path;
}

FSnapText TextFrom(const Json& J)
{
    JsonLines::AsObject(J, "\"text\"");
    FSnapText T;
    T.Value = JsonLines::String(J, "value");
    T.Colour = ColourFrom(J, "colour");
    T.Age = FloatFrom(J, "age");
    T.Life = FloatFrom(J, "life");
    return T;
}

// Every part of an actor but its class, name and place is optional: only what the actor has is
// written.
FSnapActor ActorFrom(const Json& J)
{
    if (!J.is_object())
    {
        throw FLineError("an actor must be an object");
    }
    // Starts from an empty actor rather than the previous one, since a changed actor is written
    // whole. A part missing from the object, such as a path that has been walked to its end, is
    // therefore gone from the actor and not merely unchanged.
    FSnapActor A;
    A.Class = JsonLines::String(J, "class");
    A.Name = JsonLines::String(J, "name");
    A.Location = VectorFrom(J, "location");
    A.Yaw = FloatFrom(J, "yaw");
    if (J.contains("health"))
    {
        A.Health = JsonLines::Int32(J, "health");
    }
    if (J.contains("maxHealth"))
    {
        A.MaxHealth = JsonLines::Int32(J, "maxHealth");
    }
    if (const auto It = J.find("flags"); It != J.end())
    {
        A.Flags = FlagsFrom(*It);
    }
    if (J.contains("speed"))
    {
        A.Speed = FloatFrom(J, "speed");
    }
    if (const auto It = J.find("shape"); It != J.end())
    {
        // Needs Location and Yaw to have been read already, as the root shape takes its place from
        // them.
        A.Shape = ShapeFrom(*It, A.Location, A.Yaw, false);
    }
    if (const auto It = J.find("player"); It != J.end())
    {
        A.Player = PlayerFrom(JsonLines::AsObject(*It, "\"player\""));
    }
    if (const auto It = J.find("doctor"); It != J.end())
    {
        A.Doctor = DoctorFrom(*It);
    }
    if (const auto It = J.find("pickup"); It != J.end())
    {
        A.Pickup = PickupFrom(*It);
    }
    if (const auto It = J.find("path"); It != J.end())
    {
        A.Path = PathFrom(*It);
    }
    if (const auto It = J.find("text"); It != J.end())
    {
        A.Text = TextFrom(*It);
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
    C.DoctorsAlive = JsonLines::Int32(J, "alive");
    C.DoctorsAggressive = JsonLines::Int32(J, "aggressive");
    C.DoctorsWaiting = JsonLines::Int32(J, "waiting");
    return C;
}

// The slots move with the player: written as offsets from the player, with the holders' names.
Json SlotsJson(const FFrameSnapshot& F)
{
    const FSnapActor* Player = F.PlayerActor();
    // With the slots relative to the player, a player who walks while the slots follow gives the
    // same object each frame, and WriteFrame can leave it out. A slot at X 500 with the player at
    // X 300 is stored as 200. ApplySlots uses the same fallback centre when there is no player, so
    // both sides agree.
    const FVector Centre = Player ? Player->Location : FVector();
    Json Offsets = Json::array();
    Json Holders = Json::array();
    for (size_t I = 0; I < F.PassiveSlots.size(); ++I)
    {
        Offsets.push_back(VectorJson(F.PassiveSlots[I] - Centre));
        // A holder is an index into F.Actors, valid for this frame only, as indices shift when
        // actors leave. It is stored as the actor's name, which stays the same, and as null when
        // nobody holds the slot or the index lies outside the actors.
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
    // The rotation is stored as an array of pitch, yaw and roll, so it can be read like a vector:
    // X, Y and Z here are those three angles in that order.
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
        // The tuning is parsed so that it is embedded as an object and not as a quoted string. The
        // last two arguments let a syntax error throw and let the text contain comments, which do
        // not survive into the replay.
        Header["branch"] = {{"frame", *L.BranchFrame},
                            {"tuning", Json::parse(L.BranchTuningJson, nullptr, true, true)}};
    }
    Out << JsonLines::Dump(Header) << '\n';
}

// Relies on being called once per frame in order, since what is left out depends on what earlier
// calls wrote. LastActors, LastCounts, LastSlots and LastIntent hold what a reader knows at this
// point of the file. Actors are matched by name here and in ApplyActors, so names must be unique
// within a frame.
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
        // A name not seen before gets an empty string here, which differs from any dumped object,
        // so a newcomer is always written. Comparing the text after rounding means that a change
        // too small to show in the file does not write the actor again.
        auto& Last = LastActors[A.Name];
        if (Last != Text)
        {
            Last = std::move(Text);
            Actors.push_back(std::move(J));
        }
    }
    // Actors known from earlier lines but not in this frame are listed by name. Their entries are
    // erased too, so that one returning later under the same name is written in full even if
    // nothing about it changed.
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
    // Events belong to this frame alone and are written even when empty. ApplyFrame does not read
    // them; they are in the file for other uses.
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
    // The camera is written in full whenever the frame has one, not only on a change, because a
    // line without it means that the frame has no camera.
    if (F.Camera)
    {
        Line["camera"] = CameraJson(*F.Camera);
    }
    // Copied into LastCounts before being moved into the line; the other order would remember an
    // emptied object and break the next comparison. The slots below follow the same pattern.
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
    // A first line that has "frame" but no "replay" is taken for a replay from before headers
    // existed, which earns a more helpful message than a file of some other kind.
    if (!J.contains("replay"))
    {
        throw FLineError(J.contains("frame")
                             ? "a replay of an older format without a header line; record it again"
                             : "not a replay: expected a header line with \"replay\"");
    }
    const int64_t Version = JsonLines::Integer(J, "replay");
    // Only the exact version is accepted, older ones included, since no conversion is done here. A
    // change to what the writer puts out that this reader cannot follow needs a new
    // ReplayFormatVersion.
    if (Version != ReplayFormatVersion)
    {
        throw FLineError("replay format version " + std::to_string(Version) + " is not supported (expected " +
                         std::to_string(ReplayFormatVersion) + ")" +
                         (Version > ReplayFormatVersion ? "; it was written by a newer palecrest" : ""));
    }
    FSnapLevel L;
    L.Level = JsonLines::String(J, "level");
    L.Seed = JsonLines::Unsigned(J, "seed");
    L.Difficulty = JsonLines::String(J, "difficulty");
    if (!JsonLines::Field(J, "numAggressive").is_null())
    {
        L.NumAggressive = JsonLines::Int32(J, "numAggressive");
    }
    if (!JsonLines::Field(J, "numAttacking").is_null())
    {
        L.NumAttacking = JsonLines::Int32(J, "numAttacking");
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
    // Negated rather than written as at most 0, so that a value that is not a number would be
    // refused as well.
    if (!(L.Fps > 0.0))
    {
        throw FLineError("\"fps\" must be above 0");
    }
    const Json& Geometry = JsonLines::Array(J, "geometry");
    for (size_t I = 0; I < Geometry.size(); ++I)
    {
        const Json& P = JsonLines::AsObject(Geometry[I], "\"geometry\"[" + std::to_string(I) + "]");
        L.Geometry.push_back(
            {JsonLines::String(P, "name"), ShapeFrom(JsonLines::Field(P, "shape"), {}, 0.f, true)});
    }
    const Json& Spawns = JsonLines::Array(J, "spawns");
    for (size_t I = 0; I < Spawns.size(); ++I)
    {
        const Json& S = JsonLines::AsObject(Spawns[I], "\"spawns\"[" + std::to_string(I) + "]");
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
        // The tuning object is turned back into text, so it holds the same values as the text
        // given to the writer but may differ from it in spacing and comments.
        L.BranchTuningJson = JsonLines::Dump(JsonLines::Field(*It, "tuning"));
    }
    return L;
}

// Common standard libraries keep strings of up to 15 characters inside the string object, which
// the callers already count through sizeof. Beyond that the buffer is counted with its terminator:
// a capacity of 20 gives 21 bytes.
size_t HeapBytes(const std::string& S)
{
    return S.capacity() > 15 ? S.capacity() + 1 : 0;
}

// A rough recursive estimate: each value costs its own size, and each container a flat 32 bytes
// besides its children. An array of three numbers comes to 32 plus four times sizeof(Json). Keys
// are counted for objects only, because items() also yields made-up index keys for arrays.
size_t ApproximateJsonBytes(const Json& J)
{
    size_t Bytes = sizeof(Json);
    if (J.is_string())
    {
        Bytes += sizeof(std::string) + HeapBytes(J.get_ref<const std::string&>());
    }
    else if (J.is_array() || J.is_object())
    {
        Bytes += 32;
        for (const auto& [Key, Value] : J.items())
        {
            Bytes += ApproximateJsonBytes(Value) + (J.is_object() ? sizeof(std::string) + Key.size() : 0);
        }
    }
    return Bytes;
}

// Estimates the memory of one full picture, including vector capacity that is reserved but unused.
// Open uses it to space the keyframes and ApproximateBytes to report the total, so a new member
// that owns memory should be added here.
size_t SnapshotBytes(const FFrameSnapshot& F)
{
    size_t Bytes = sizeof(F) + F.Actors.capacity() * sizeof(FSnapActor) +
                   F.Effects.capacity() * sizeof(FSnapEffect) + F.PassiveSlots.capacity() * sizeof(FVector) +
                   F.SlotHolders.capacity() * sizeof(int32);
    for (const FSnapActor& A : F.Actors)
    {
        Bytes += HeapBytes(A.Class) + HeapBytes(A.Name) + A.Path.capacity() * sizeof(FVector);
        if (A.Flags)
        {
            Bytes += A.Flags->capacity() * sizeof(std::string);
            for (const std::string& Flag : *A.Flags)
            {
                Bytes += HeapBytes(Flag);
            }
        }
        Bytes += A.Player ? HeapBytes(A.Player->SpecialsLocked) : 0;
        Bytes += A.Text ? HeapBytes(A.Text->Value) : 0;
    }
    for (const FSnapEffect& E : F.Effects)
    {
        Bytes += HeapBytes(E.Asset) + HeapBytes(E.AttachedTo);
    }
    return Bytes + HeapBytes(F.Intent);
}

// Must be run whenever positions in Actors change other than by appending, since ApplyActors and
// ApplySlots trust the index. Should two actors share a name, the later one is found.
void IndexActors(const std::vector<FSnapActor>& Actors, std::map<std::string, size_t>& Index)
{
    Index.clear();
    for (size_t I = 0; I < Actors.size(); ++I)
    {
        Index[Actors[I].Name] = I;
    }
}

// The frame's number and time, each after the line before's (bFirst: the first line).
void ApplyClock(FFrameSnapshot& F, const Json& J, bool bFirst)
{
    const uint64 Frame = JsonLines::Unsigned(J, "frame");
    const double Time = JsonLines::Number(J, "time");
    // F still holds the line before at this point. Frame numbers must grow but may skip, so 7 may
    // be followed by 9 but not by 7, while equal times are allowed. The order of times matters to
    // IndexAt, which searches them by halves.
    if (!bFirst && Frame <= F.Frame)
    {
        throw FLineError("\"frame\" " + std::to_string(Frame) + " does not follow frame " +
                         std::to_string(F.Frame) + " of the line before");
    }
    if (!bFirst && Time < F.Time)
    {
        char Text[160];
        std::snprintf(Text, sizeof(Text), "\"time\" %.6g goes back from %.6g on the line before", Time,
                      F.Time);
        throw FLineError(Text);
    }
    F.Frame = Frame;
    F.Time = Time;
}

// The player's intent is written only when it changes.
void ApplyIntent(FFrameSnapshot& F, const Json& J)
{
    if (const auto It = J.find("intent"); It != J.end())
    {
        if (!It->is_string())
        {
            throw FLineError("\"intent\" must be a string");
        }
        F.Intent = It->get<std::string>();
    }
}

// Actors keep their spawn order: the ones still here, then the newcomers; a line gives only the
// actors that changed.
void ApplyActors(FFrameSnapshot& F, std::map<std::string, size_t>& Index, const Json& J)
{
    // Departures come before changes, so an actor both gone and listed on one line is removed and
    // then added at the end as a newcomer. With A, B and C present and B gone, C moves from 2 to 1
    // and the index is rebuilt; a new D then gets 2.
    if (const auto It = J.find("gone"); It != J.end())
    {
        if (!It->is_array() ||
            !std::all_of(It->begin(), It->end(), [](const Json& N) { return N.is_string(); }))
        {
            throw FLineError("\"gone\" must be an array of names");
        }
        if (!It->empty())
        {
            std::set<std::string> Gone;
            for (const Json& Name : *It)
            {
                Gone.insert(Name.get<std::string>());
            }
            std::erase_if(F.Actors, [&Gone](const FSnapActor& A) { return Gone.count(A.Name) > 0; });
            IndexActors(F.Actors, Index);
        }
    }
    for (const Json& A : JsonLines::Array(J, "actors"))
    {
        FSnapActor Changed = ActorFrom(A);
        if (const auto Found = Index.find(Changed.Name); Found != Index.end())
        {
            F.Actors[Found->second] = std::move(Changed);
        }
        else
        {
            // The current size is the position the actor is about to take, so this has to come
            // before the push_back. The name is also copied into the index here, before Changed is
            // moved from.
            Index.emplace(Changed.Name, F.Actors.size());
            F.Actors.push_back(std::move(Changed));
        }
    }
}

std::vector<FSnapEffect> EffectsFrom(const Json& J)
{
    std::vector<FSnapEffect> Effects;
    // Effects last for one frame: the list is built anew from each line and nothing is carried
    // over. A kind other than "sound" is read as a particle.
    for (const Json& E : JsonLines::Array(J, "effects"))
    {
        const Json& Effect = JsonLines::AsObject(E, "an effect");
        const auto Attached = Effect.find("attachedTo");
        Effects.push_back(
            {JsonLines::String(Effect, "kind") == "sound", JsonLines::String(Effect, "asset"),
             VectorFrom(Effect, "location"),
             Attached == Effect.end() ? std::string() : JsonLines::String(Effect, "attachedTo")});
    }
    return Effects;
}

// The waiting slots, written only when they change, as offsets from the player and holders' names.
void ApplySlots(FFrameSnapshot& F, Json& Slots, const std::map<std::string, size_t>& Index, const Json& J)
{
    if (const auto It = J.find("slots"); It != J.end())
    {
        Slots = JsonLines::AsObject(*It, "\"slots\"");
    }
    // The world positions are worked out again on each frame, even when the line has no "slots",
    // because the player may have moved and the actors' indices may have shifted. Slots keeps the
    // last offsets and names for this, and stays null until a line has given them.
    F.PassiveSlots.clear();
    F.SlotHolders.clear();
    if (Slots.is_null())
    {
        return;
    }
    const Json& Offsets = JsonLines::Array(Slots, "offsets");
    const Json& Holders = JsonLines::Array(Slots, "holders");
    const FSnapActor* Player = F.PlayerActor();
    const FVector Centre = Player ? Player->Location : FVector();
    for (size_t I = 0; I < Offsets.size(); ++I)
    {
        const std::vector<double> O = JsonLines::Numbers(Offsets[I], "offsets", 3);
        // Undoes the subtraction in SlotsJson with the player's location of this frame: an offset
        // of 200 with the player now at X 350 puts the slot at X 550.
        F.PassiveSlots.push_back(Centre + FVector(JsonLines::ToFloat(O[0], "offsets"),
                                                  JsonLines::ToFloat(O[1], "offsets"),
                                                  JsonLines::ToFloat(O[2], "offsets")));
        // -1 marks a slot without a holder. It is also the result when the name is not among the
        // present actors.
        int32 Holder = -1;
        if (I < Holders.size() && Holders[I].is_string())
        {
            const auto Found = Index.find(Holders[I].get<std::string>());
            Holder = Found == Index.end() ? -1 : static_cast<int32>(Found->second);
        }
        F.SlotHolders.push_back(Holder);
    }
}

// Applies one frame line to the picture of the frame before it (bFirst: to no picture).
void ApplyFrame(FFrameSnapshot& F, Json& Slots, std::map<std::string, size_t>& Index, const Json& J,
                bool bFirst)
{
    // The order matters: ApplyClock compares with the previous frame's values before replacing
    // them, and ApplySlots needs the player's new location and the updated index from ApplyActors.
    // An exception can leave F half changed, so callers must drop it or restore a keyframe
    // afterwards.
    ApplyClock(F, J, bFirst);
    ApplyIntent(F, J);
    ApplyActors(F, Index, J);
    F.Effects = EffectsFrom(J);
    // Cleared because the camera is not carried over, unlike the counts, which keep their last
    // values when a line leaves them out.
    F.Camera.reset();
    if (const auto It = J.find("camera"); It != J.end())
    {
        F.Camera = CameraFrom(JsonLines::AsObject(*It, "\"camera\""));
    }
    if (const auto It = J.find("counts"); It != J.end())
    {
        F.Counts = CountsFrom(JsonLines::AsObject(*It, "\"counts\""));
    }
    ApplySlots(F, Slots, Index, J);
}
} // namespace

// Reads the whole file once, which checks each line and records the time of each frame, so later
// seeks can rely on Times. An empty string means success. Times and Keyframes are appended to and
// not cleared first, so this expects a fresh stream.
std::string FReplayStream::Open(const std::string& Path)
{
    if (std::string Problem = Reader.Open(Path, JsonLines::ReplayLimits); !Problem.empty())
    {
        return Problem;
    }
    Json Line;
    if (!Reader.Next(Line))
    {
        return Reader.Error().empty() ? Path + ":1: an empty file is not a replay" : Reader.Error();
    }
    try
    {
        Header = HeaderFrom(Line);
    }
    catch (const FLineError& E)
    {
        return Reader.Where() + E.what();
    }
    Live = {};
    Live.NextOffset = Reader.NextOffset();
    Live.NextLine = Reader.LineNumber() + 1;
    // The first keyframe is the empty picture before any frame, with the largest size_t as its
    // index. Adding 1 to that wraps to 0, the first frame, and ReadNext and Seek build on this.
    Keyframes.push_back({static_cast<size_t>(-1), Live});
    ActorIndex.clear();
    uint64_t SinceKeyframe = 0;
    while (Reader.Next(Line))
    {
        try
        {
            ApplyFrame(Live.Frame, Live.Slots, ActorIndex, Line, Times.empty());
        }
        catch (const FLineError& E)
        {
            return Reader.Where() + E.what();
        }
        Times.push_back(Live.Frame.Time);
        Live.NextOffset = Reader.NextOffset();
        Live.NextLine = Reader.LineNumber() + 1;
        SinceKeyframe += Live.NextOffset - Reader.LineOffset();
        // A keyframe is stored once the lines read since the last one reach KeyframeRatio times
        // the size of a picture, or MinKeyframeSpacing if that is more. With a ratio of 2 and a
        // picture of 50,000 bytes, that would be after 100,000 bytes of lines. This bounds how
        // much a seek has to read again and keeps the keyframes' memory in proportion to the
        // file's length.
        if (SinceKeyframe >= std::max<double>(static_cast<double>(MinKeyframeSpacing),
                                              KeyframeRatio * static_cast<double>(SnapshotBytes(Live.Frame))))
        {
            Keyframes.push_back({Times.size() - 1, Live});
            SinceKeyframe = 0;
        }
    }
    if (!Reader.Error().empty())
    {
        return Reader.Error();
    }
    if (Times.empty())
    {
        return Path + ": the replay holds no frame";
    }
    // After the pass Live holds the last frame, so that is where the stream stands.
    CurrentIndex = Times.size() - 1;
    return {};
}

size_t FReplayStream::IndexAt(double Seconds) const
{
    // Finds the last frame whose time is not after Seconds. With frames at 0, 0.1 and 0.2, asking
    // for 0.15 gives 1, and a time before the first frame gives 0. The small addition keeps a time
    // that rounding left a hair below a frame's own from landing on the frame before. Of several
    // frames with equal times the last is chosen.
    const auto It = std::upper_bound(Times.begin(), Times.end(), Seconds + 1e-9);
    return It == Times.begin() ? 0 : static_cast<size_t>(It - Times.begin()) - 1;
}

void FReplayStream::Restore(const FKeyframe& Key)
{
    // The picture is copied, so the keyframe stays intact for later seeks while Live is changed
    // line by line. The name index is not part of a keyframe and is rebuilt, and the reader is put
    // at the line after the keyframe to match.
    Live = Key.State;
    CurrentIndex = Key.Index;
    IndexActors(Live.Frame.Actors, ActorIndex);
    Reader.SeekTo(Live.NextOffset, Live.NextLine);
}

// Moves Live on by one frame. On failure Problem is set and Live may already be altered while
// CurrentIndex is not, so Seek restores a keyframe before anything else uses it. The caller must
// also make sure that a next frame exists, as Times is indexed without a check.
bool FReplayStream::ReadNext()
{
    Json Line;
    const size_t Next = CurrentIndex + 1; // from the picture before the first frame, 0
    if (!Reader.Next(Line))
    {
        Problem = !Reader.Error().empty() ? Reader.Error()
                                          : Reader.GetPath() + ": the file changed while it was shown";
        return false;
    }
    try
    {
        ApplyFrame(Live.Frame, Live.Slots, ActorIndex, Line, Next == 0);
    }
    catch (const FLineError& E)
    {
        Problem = Reader.Where() + E.what();
        return false;
    }
    // An exact comparison is right here: the same text parses to the same double, so any
    // difference means the line is not the one that Open read.
    if (Live.Frame.Time != Times[Next])
    {
        Problem = Reader.Where() + "the file changed while it was shown";
        return false;
    }
    CurrentIndex = Next;
    Live.NextOffset = Reader.NextOffset();
    Live.NextLine = Reader.LineNumber() + 1;
    return true;
}

// Brings Live to the given frame, reading forward from where it stands when that is cheapest and
// from a keyframe otherwise. An index past the end gives the last frame. With keyframes at 40 and
// 90 and 60 asked for, a stream at 50 reads ten lines, while one at 20 or 70 restores 40 and reads
// twenty.
bool FReplayStream::Seek(size_t Index)
{
    if (Times.empty())
    {
        return false;
    }
    Index = std::min(Index, Times.size() - 1);
    if (Index == CurrentIndex)
    {
        return true;
    }
    // The last keyframe at or before the frame (the first stands before frame 0).
    const auto After = std::upper_bound(Keyframes.begin() + 1, Keyframes.end(), Index,
                                        [](size_t I, const FKeyframe& K) { return I < K.Index; });
    const FKeyframe& Key = *(After - 1);
    const bool bBehind = CurrentIndex == static_cast<size_t>(-1) || CurrentIndex > Index;
    const bool bKeyCloser = Key.Index != static_cast<size_t>(-1) && Key.Index > CurrentIndex;
    // Lines can only be applied forward, so a target behind the current frame needs a keyframe.
    // One is also used when it lies ahead of the current frame, which saves reading the lines
    // between, and after an earlier failure.
    if (bBehind || bKeyCloser || !Problem.empty())
    {
        Problem.clear();
        Restore(Key);
    }
    // Written with the addition so that the position before the first frame wraps to 0 and enters
    // the loop; a plain comparison of CurrentIndex with Index would skip it there.
    while (CurrentIndex + 1 <= Index)
    {
        if (!ReadNext())
        {
            // Start afresh from a keyframe next time.
            Restore(Keyframes.front());
            // The restored position lies before frame 0 and equals no valid index, so the next
            // Seek cannot take the early return. Problem keeps its message until then.
            return false;
        }
    }
    return true;
}

size_t FReplayStream::ApproximateBytes() const
{
    // An estimate and not a measurement: the index entries are charged a flat 64 bytes each,
    // whatever the length of their names.
    size_t Bytes = Times.capacity() * sizeof(double) + SnapshotBytes(Live.Frame) +
                   ApproximateJsonBytes(Live.Slots) + ActorIndex.size() * 64;
    for (const FKeyframe& K : Keyframes)
    {
        Bytes += sizeof(K) + SnapshotBytes(K.State.Frame) + ApproximateJsonBytes(K.State.Slots);
    }
    return Bytes;
}

// Loads all frames as full pictures, so memory grows with frames times actors; FReplayStream
// avoids this by keeping only some of them. The file is gone through twice, once by Open and once
// by the seeks, which run in ascending order so that each takes a single step or a keyframe. An
// error at any frame discards the frames read so far.
FReplayReadResult ReadReplay(const std::string& Path)
{
    FReplayStream Stream;
    if (std::string Error = Stream.Open(Path); !Error.empty())
    {
        return {std::nullopt, Error};
    }
    FReplay Replay;
    Replay.Level = Stream.Level();
    for (size_t I = 0; I < Stream.NumFrames(); ++I)
    {
        if (!Stream.Seek(I))
        {
            return {std::nullopt, Stream.Error()};
        }
        Replay.Frames.push_back(Stream.Frame());
    }
    return {std::move(Replay), {}};
}
