// What a watcher is told of a doctor's state, in the live snapshot and in the replay written from
// it: each reaction under its own name, however the flags behind it overlap.
#include "Palecrest/Combat/CharacterDoctor.h"
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"
#include "World/World.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
const FSnapActor* SnapOf(const FFrameSnapshot& Frame, const std::string& Name)
{
    for (const FSnapActor& A : Frame.Actors)
    {
        if (A.Name == Name)
        {
            return &A;
        }
    }
    return nullptr;
}
} // namespace

// An air freeze raises the hit stun's flag too; the doctor is shown frozen in the air, not stunned.
TEST(DoctorStateInTheSnapshot, ADoctorFrozenInTheAirIsShownAirFrozenAndAHitStunnedOneHitStunned)
{
    struct FCase
    {
        const char* What;
        bool bAirFreeze;
        EDoctorState Shown;
        const char* InTheReplay;
    };
    const FCase Cases[] = {
        {"air freeze", true, EDoctorState::AirFrozen, R"("state":"air frozen")"},
        {"hit stun", false, EDoctorState::HitStunned, R"("state":"hit stunned")"},
    };
    const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    ASSERT_TRUE(Loaded.Level.has_value());
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        FMatchOptions Options;
        Options.Seed = 1;
        Options.Seconds = 30.0;
        Options.bPlayerChosen = true;
        Options.Player = EPlayerDriver::Idle;
        std::ostringstream Replay;
        FMatchSession Session(*Loaded.Level, Options, &Replay);
        Session.Start();
        ACharacterDoctor* Doctor = nullptr;
        while (!Doctor && !Session.Ended())
        {
            Session.Step({});
            const auto Doctors = Session.World().GetActorsOfClass<ACharacterDoctor>();
            Doctor = Doctors.empty() ? nullptr : Doctors.front();
        }
        ASSERT_NE(Doctor, nullptr) << "no doctor came";
        const std::string Name = Doctor->GetName();
        if (C.bAirFreeze)
        {
            Doctor->ApplyHitStunAirFreeze(1.f);
        }
        else
        {
            Doctor->ApplyHitStun(1.f);
        }
        Session.Step({});
        const FSnapActor* Shown = SnapOf(Session.Snapshot(), Name);
        ASSERT_TRUE(Shown && Shown->Doctor);
        EXPECT_EQ(Shown->Doctor->State, C.Shown);
        // The replay's last frame names the state (the line describes what changed).
        const std::string Text = Replay.str();
        const std::string LastFrame = Text.substr(Text.rfind("{\"frame\""));
        EXPECT_NE(LastFrame.find(C.InTheReplay), std::string::npos) << LastFrame.substr(0, 2000);
    }
}
