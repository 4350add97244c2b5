// The playtesting players: named on the command line, playing only through the input mappings,
// the same fight for the same seed, and each rule they play by seen on a small made-up screen.
#include "Match/Playtester.h"
#include "Input/InputSettings.h"
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"
#include "Match/ReplayFile.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
// Valid rows are checked by the persona and skill they parse to, and an unknown persona or skill
// by an error that quotes the word at fault. The two parts are given together or not at all: plain
// "bot" becomes a skilled brawler, while "bot:brawler" is refused.
TEST(PlaytesterNames, ParseToAPersonaAndASkillOrSayWhatIsWrong)
{
    struct FCase
    {
        const char* Text;
        bool bValid;
        EPersona Persona;
        ESkill Skill;
        const char* ErrorHas;
    };
    const FCase Cases[] = {
        {"bot", true, EPersona::Brawler, ESkill::Skilled, ""},
        {"bot:survivor:novice", true, EPersona::Survivor, ESkill::Novice, ""},
        {"bot:collector:expert", true, EPersona::Collector, ESkill::Expert, ""},
        {"bot:brawler", false, {}, {}, "skill \"\""},
        {"bot:healer:expert", false, {}, {}, "persona \"healer\""},
        {"bot:brawler:master", false, {}, {}, "skill \"master\""},
        {"auto", false, {}, {}, ""},
        {"botx", false, {}, {}, ""},
    };
    for (const FCase& C : Cases)
    {
        std::string Error;
        const auto Kind = PlaytesterNamed(C.Text, &Error);
        ASSERT_EQ(Kind.has_value(), C.bValid) << C.Text;
        if (Kind)
        {
            EXPECT_EQ(Kind->Persona, C.Persona) << C.Text;
            EXPECT_EQ(Kind->Skill, C.Skill) << C.Text;
            // The name is parsed a second time, so the full form that the short "bot" turns into
            // has to be one the parser accepts too.
            EXPECT_EQ(PlaytesterNamed(Kind->Name())->Name(), Kind->Name()) << "a name reads back as itself";
        }
        else
        {
            EXPECT_NE(Error.find(C.ErrorHas), std::string::npos) << C.Text << ": " << Error;
        }
    }
}

// A made-up screen: the player at the origin with the camera looking along +X, and whatever a
// case puts around it.
struct FScreen
{
    FBotView View;

    FScreen()
    {
        View.bHasPlayer = true;
        // Doctor() lifts its points by the same 90, so a case gives offsets from the player on the
        // ground plane and leaves Z at 0.
        View.PlayerLocation = FVector(0.f, 0.f, 90.f);
        View.Health = 250;
        View.MaxHealth = 250;
        View.Energy = 0.f;
        View.MaxEnergy = 100.f;
    }
    FScreen& Doctor(const char* Name, FVector At, FBotDoctor::EPose Pose = FBotDoctor::EPose::Standing)
    {
        // Facing the player.
        const float Yaw = std::atan2(-At.Y, -At.X) * 180.f / 3.14159265f;
        // The yaw points from the doctor back to the origin: At (90, 60) gives atan2(-60, -90),
        // about -146 degrees.
        View.Doctors.push_back({Name, At + FVector(0.f, 0.f, 90.f), Yaw, Pose, 40});
        return *this;
    }
};

struct FPressSeen
{
    // Negative means the key was never pressed. Frame times start at 0, so a press in the very
    // first frame still differs from no press, and callers test for At >= 0.
    double At = -1.0;
    // Read after the last frame, so an intent held only earlier in the run does not show here.
    std::string Intent;
};

// One step of the made-up clock in seconds, and the slack in the dodge timing checks, since a
// press can only land on a frame.
constexpr double Frame = 1.0 / 60.0;

// Shows the same screen from StartAt on (the frames before show nothing around the player) and
// tells when the key was first pressed, and the intent at the end.
FPressSeen Watch(FPlaytesterKind Kind, const FScreen& Screen, const std::string& Key, double StartAt = 0.0,
                 double Seconds = 3.0, uint64 Seed = 1)
{
    // A new bot for each call keeps the runs apart: what one seed's bot has seen or timed does not
    // reach the next.
    FPlaytester Bot(Kind, Seed, FBotLevel{}, Frame);
    FPressSeen Seen;
    FScreen Empty;
    for (uint64 F = 0; F * Frame < Seconds; ++F)
    {
        // Time is multiplied out from the frame number, not summed, so rounding does not build up
        // over a run.
        const double Time = static_cast<double>(F) * Frame;
        // Before StartAt the bot sees the player alone at full health, so a reaction can be timed
        // from a known moment instead of from the bot's own start.
        FBotView View = Time < StartAt ? Empty.View : Screen.View;
        View.Time = Time;
        // The bot is asked in every frame, even after the key was seen, because the intent is
        // wanted as of the end. The frame numbers it gets start at 1, while time starts at 0.
        for (const FRecordedKey& K : Bot.Keys(View, F + 1))
        {
            // Only the first press counts; other events of the key and later presses leave the
            // time as it is.
            if (K.Key == Key && K.Event == IE_Pressed && Seen.At < 0.0)
            {
                Seen.At = Time;
            }
        }
    }
    Seen.Intent = Bot.Intent();
    return Seen;
}

TEST(PlaytesterRules, ReactionTime_ADodgeComesNoSoonerThanTheReactionAfterTheWindUpShows)
{
    // A survivor always dashes out of a wind-up that faces it.
    const FPlaytesterKind Kind{EPersona::Survivor, ESkill::Skilled};
    // The bounds come from the skill's own numbers, so retuning the skill moves the test's limits
    // with it.
    const FPlaytesterSkill& Skill = SkillOf(Kind.Skill);
    FScreen Screen;
    Screen.Doctor("D", FVector(120.f, 0.f, 0.f), FBotDoctor::EPose::WindingUp);
    for (uint64 Seed = 1; Seed <= 20; ++Seed)
    {
        // The doctor appears at 1.0 s and the run ends at 2.5 s, which leaves 1.5 s for a dash.
        // The 1.0 is taken off again in the checks below.
        const FPressSeen Dash = Watch(Kind, Screen, "LeftShift", 1.0, 2.5, Seed);
        // This has to stop the test first: the -1 of a dash that never came would otherwise go
        // into the bounds below as a time.
        ASSERT_GE(Dash.At, 0.0) << "reaction time: the survivor never dashed out of the wind-up (seed "
                                << Seed << ")";
        EXPECT_GE(Dash.At - 1.0, Skill.ReactionTime - Frame)
            << "reaction time: dashed before a person could have seen the wind-up";
        // The upper bound allows two choice intervals and a late press on top of the reaction,
        // plus a frame of rounding.
        EXPECT_LE(Dash.At - 1.0, Skill.ReactionTime + 2.0 * Skill.ChoiceTime + Skill.LateBy + Frame)
            << "reaction time: the dash came far later than the skill's reaction and choice";
    }
}

TEST(PlaytesterRules, NoticeDistance_DoctorsFurtherThanItNoticesAreNotChased)
{
    for (const ESkill Skill : {ESkill::Novice, ESkill::Skilled, ESkill::Expert})
    {
        // Both doctors stand straight ahead of the camera, 100 short of the distance and 100
        // beyond it, so distance alone decides whether one is chased.
        const float Notice = SkillOf(Skill).NoticeDistance;
        FScreen Near;
        Near.Doctor("Near", FVector(Notice - 100.f, 0.f, 0.f));
        FScreen Far;
        Far.Doctor("Far", FVector(Notice + 100.f, 0.f, 0.f));
        const FPlaytesterKind Kind{EPersona::Brawler, Skill};
        // Only the intent matters here; the key handed to Watch is not checked.
        EXPECT_EQ(Watch(Kind, Near, "W").Intent, "closing in on Near")
            << "notice distance: " << SkillOf(Skill).Name;
        EXPECT_EQ(Watch(Kind, Far, "W").Intent, "looking around")
            << "notice distance: " << SkillOf(Skill).Name;
    }
}

TEST(PlaytesterRules, OnScreenOnly_ADoctorBehindTheCameraIsNotSeenUnlessItIsClose)
{
    const FPlaytesterKind Kind{EPersona::Brawler, ESkill::Expert};
    FScreen Behind;
    Behind.Doctor("Behind", FVector(-800.f, 0.f, 0.f));
    // The same 0.3 s is enough for the close doctor below to become the intent, so this run is not
    // merely too short for an expert to react.
    const FPressSeen Seen = Watch(Kind, Behind, "W", 0.0, 0.3);
    EXPECT_EQ(Seen.Intent, "looking around") << "on screen only: a doctor behind the camera was seen";
    FScreen Close;
    // Straight behind again, but at 200 instead of 800: the bot should take note of it although
    // the camera looks the other way.
    Close.Doctor("Close", FVector(-200.f, 0.f, 0.f));
    EXPECT_EQ(Watch(Kind, Close, "S", 0.0, 0.3).Intent, "closing in on Close")
        << "on screen only: a doctor at the player's back, close by, went unseen";
}

TEST(PlaytesterRules, EachPersonaDoesWhatItWantsFirst)
{
    struct FCase
    {
        const char* What;
        EPersona Persona;
        float HealthShare;
        float Energy;
        const char* Pickup; // "health", "energy" or none
        // Takes the first so many points of Around below, which has four; a larger number would
        // read past its end.
        int32 DoctorsClose;
        const char* Key; // pressed within 2 s
        // Null where only the key press matters, as with presses whose intent may have changed
        // again by the end of the run.
        const char* Intent;
    };
    // Several rows differ in one thing to show what tips the choice. Four doctors make a survivor
    // back away and three make it fight; with the same energy pickup and single doctor, the
    // collector goes for the pickup and the brawler for the doctor.
    const FCase Cases[] = {
        {"brawler: a doctor in reach is struck with the heavy combo", EPersona::Brawler, 1.f, 0.f, nullptr, 1,
         "RightMouseButton", "attacking D0"},
        {"brawler: two close together get the air slam", EPersona::Brawler, 1.f, 0.f, nullptr, 2, "SpaceBar",
         nullptr},
        {"brawler: full energy on a crowd goes to the offensive special", EPersona::Brawler, 1.f, 100.f,
         nullptr, 3, "F", nullptr},
        {"brawler: full energy and hurt goes to a heal", EPersona::Brawler, 0.2f, 100.f, nullptr, 1, "R",
         nullptr},
        {"survivor: hurt, it fetches a health pickup", EPersona::Survivor, 0.5f, 0.f, "health", 0, "W",
         "fetching health"},
        {"survivor: a crowd of four close by makes it back away", EPersona::Survivor, 1.f, 0.f, nullptr, 4,
         "W", "keeping distance"},
        {"survivor: three close by, it turns to fight", EPersona::Survivor, 1.f, 0.f, nullptr, 3,
         "RightMouseButton", nullptr},
        {"survivor: full energy on three goes to the offensive special, not a heal", EPersona::Survivor, 0.5f,
         100.f, nullptr, 3, "F", nullptr},
        {"collector: an energy pickup comes before a doctor", EPersona::Collector, 1.f, 0.f, "energy", 1, "W",
         "fetching energy"},
        {"brawler: a doctor comes before an energy pickup", EPersona::Brawler, 1.f, 0.f, "energy", 1,
         "RightMouseButton", "attacking D0"},
    };
    for (const FCase& C : Cases)
    {
        FScreen Screen;
        // A share of 0.2 gives 50 of 250 health, and 0.5 gives 125.
        Screen.View.Health = static_cast<int32>(250.f * C.HealthShare);
        Screen.View.Energy = C.Energy;
        if (C.Pickup)
        {
            // The pickup lies 600 ahead, well beyond the doctors, which stand 100 to about 125
            // away, so a collector that fetches it passes over a nearer target.
            Screen.View.Pickups.push_back({FVector(600.f, 0.f, 90.f), std::string(C.Pickup) == "energy"});
        }
        // D0 is the nearest at 100, which is why the rows that name a target expect D0.
        const FVector Around[] = {
            {100.f, 0.f, 0.f}, {90.f, 60.f, 0.f}, {90.f, -60.f, 0.f}, {60.f, 110.f, 0.f}};
        for (int32 I = 0; I < C.DoctorsClose; ++I)
        {
            Screen.Doctor(("D" + std::to_string(I)).c_str(), Around[I]);
        }
        const FPressSeen Seen = Watch({C.Persona, ESkill::Expert}, Screen, C.Key, 0.0, 2.0);
        // The key may have been pressed at any moment of the 2 s, while the intent is that of the
        // last frame only.
        EXPECT_GE(Seen.At, 0.0) << C.What << ": " << C.Key << " never pressed (intent " << Seen.Intent << ")";
        if (C.Intent)
        {
            EXPECT_EQ(Seen.Intent, C.Intent) << C.What;
        }
    }
}

TEST(PlaytesterRules, Slips_ANovicesPressesComeLessSurelyThanAnExperts)
{
    // Over many fresh starts, how often the first strike on a doctor in reach comes within the
    // reaction time and one frame: slips (missed and late presses) make it rarer for a novice.
    FScreen Screen;
    Screen.Doctor("D", FVector(100.f, 0.f, 0.f));
    int32 OnTime[2] = {0, 0};
    const ESkill Skills[2] = {ESkill::Novice, ESkill::Expert};
    for (int32 S = 0; S < 2; ++S)
    {
        const FPlaytesterSkill& Skill = SkillOf(Skills[S]);
        // The seeds are fixed, so both counts come out the same on each run of the test, though
        // they stand for a rate.
        for (uint64 Seed = 1; Seed <= 200; ++Seed)
        {
            const FPressSeen Seen =
                Watch({EPersona::Brawler, Skills[S]}, Screen, "RightMouseButton", 0.0, 1.5, Seed);
            // Each skill is held to its own reaction time, so a slower reaction does not count
            // against the novice. The extra 0.05 s is three frames at 60 a second.
            OnTime[S] += Seen.At >= 0.0 && Seen.At <= Skill.ReactionTime + 0.05 ? 1 : 0;
        }
    }
    EXPECT_LT(OnTime[0], OnTime[1]) << "slips: the novice pressed on time as often as the expert";
    // At least 181 of the 200 starts must be on time, a little over nine in ten.
    EXPECT_GT(OnTime[1], 180) << "slips: the expert missed or was late more than its rates allow";
}

// The Arena, played by a bot.
FMatchSummary PlayArena(const FMatchOptions& Options, std::ostream* Replay = nullptr)
{
    const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    EXPECT_TRUE(Loaded.Level.has_value());
    return PlayMatch(*Loaded.Level, Options, Replay);
}

FMatchOptions BotOptions(const char* Name, uint64 Seed, double Seconds)
{
    FMatchOptions Options;
    Options.Seed = Seed;
    Options.Seconds = Seconds;
    Options.bPlayerChosen = true;
    // One name settles both parts: the driver is returned, and Options.Bot is handed over to
    // receive which bot it is.
    Options.Player = PlayerDriverNamed(Name, &Options.Bot);
    return Options;
}

TEST(PlaytesterInArena, TheSameSeedGivesTheSameReplayAndItSaysWhatTheBotMeant)
{
    const FMatchOptions Options = BotOptions("bot:survivor:novice", 3, 20.0);
    std::ostringstream First;
    std::ostringstream Second;
    const FMatchSummary Summary = PlayArena(Options, &First);
    PlayArena(Options, &Second);
    EXPECT_EQ(First.str(), Second.str()) << "the same seed gave another fight";
    EXPECT_EQ(Summary.Player, "bot:survivor:novice");
    std::ostringstream Other;
    PlayArena(BotOptions("bot:survivor:novice", 4, 20.0), &Other);
    EXPECT_NE(First.str(), Other.str()) << "another seed gave the same fight";

    // The process id keeps test programs running at the same time from writing to each other's
    // file.
    const std::string Path =
        ::testing::TempDir() + "playtester-replay-" + std::to_string(getpid()) + ".jsonl";
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before ReadReplay opens it.
    std::ofstream(Path) << First.str();
    const FReplayReadResult Read = ReadReplay(Path);
    // Removed before the assertion, which would leave the test early and the file behind.
    std::remove(Path.c_str());
    ASSERT_TRUE(Read.Replay) << Read.Error;
    EXPECT_EQ(Read.Replay->Level.Player, "bot:survivor:novice");
    std::set<std::string> Intents;
    for (const FFrameSnapshot& F : Read.Replay->Frames)
    {
        Intents.insert(F.Intent);
    }
    // A set keeps each intent once, so three entries mean the intent really changed, not that it
    // was written often.
    EXPECT_TRUE(Intents.count("looking around") && Intents.size() >= 3)
        << "the replay should tell the bot's intents as they change";
}

TEST(PlaytesterInArena, WithoutTheInputMappingsTheBotMovesNothing)
{
    // The bot plays only through key events: with no mappings to carry them, the player stands.
    const FMatchOptions Options = BotOptions("bot:brawler:expert", 2, 15.0);
    // A control run: the zeros at the end prove something only if the same options make the bot
    // act when mappings exist.
    const FMatchSummary Mapped = PlayArena(Options);
    ASSERT_GT(Mapped.DamageDealt + Mapped.Dashes + Mapped.Jumps, 0)
        << "the bot did nothing even with mappings";

    // A copy, since the mappings are shared by the whole process and are emptied in place on the
    // next line, before the session is made.
    const FInputMappings Saved = DefaultInputMappings();
    DefaultInputMappings() = FInputMappings();
    const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    ASSERT_TRUE(Loaded.Level.has_value());
    FMatchSession Session(*Loaded.Level, Options);
    Session.Start();
    const FVector Start = Session.Snapshot().PlayerActor()->Location;
    while (!Session.Ended())
    {
        // No input is passed in from outside, so any movement could only come from the bot.
        Session.Step({});
        const FVector Now = Session.Snapshot().PlayerActor()->Location;
        // Measured from the start and not from the last frame, so a slow drift adds up and is
        // caught. Height is left out, so a fall or settling onto the floor does not count.
        ASSERT_LT(std::hypot(Now.X - Start.X, Now.Y - Start.Y), 1.f)
            << "the player moved at " << Session.Snapshot().Time << " s with no mappings";
    }
    const FMatchSummary Unmapped = Session.Summary();
    // Put back for the tests that run later in this process.
    DefaultInputMappings() = Saved;
    EXPECT_EQ(Unmapped.DamageDealt, 0);
    EXPECT_EQ(Unmapped.Dashes, 0);
    EXPECT_EQ(Unmapped.Jumps, 0);
    // Refused specials count as well: a press that reached the player without effect would still
    // show here.
    EXPECT_EQ(Unmapped.SpecialHeals + Unmapped.SpecialOffensives + Unmapped.SpecialsRefused, 0);
    EXPECT_EQ(Unmapped.HealthPickupsCollected + Unmapped.EnergyPickupsCollected, 0);
}
} // namespace
