// The game's sounds and sound classes. The game ships no recorded audio: each sound the game
// plays is synthesised from a short recipe the first time it is loaded (a level's loading screen
// loads them), and tagged with the sound class whose volume the options change.
#pragma once
#include <string>
#include <vector>

class USoundBase;
class USoundClass;

namespace PalecrestContent
{
// The sound classes, the master first; every other class sits under the master.
struct FSoundClassInfo
{
    const char* Path;  // "/Game/Audio/SC_Effects"
    const char* Label; // what the options call it: "Effects"
};
const std::vector<FSoundClassInfo>& SoundClasses();
USoundClass* SoundClassAt(const std::string& Path);

// Every sound of the content, by asset path, with its class.
struct FSoundInfo
{
    const char* Path;
    const char* ClassPath;
    bool bSpatial;   // heard from where it plays, fading with distance
    bool bInterface; // a menu sound: not part of a level's assets
};
const std::vector<FSoundInfo>& GameSounds();

// The bed of sound under every fight (World class, heard the same everywhere): a loop that whoever
// shows the fight starts again as it ends. The game itself never plays it.
inline constexpr const char* FightAmbience = "/Game/Audio/S_FightAmbience";

// The sound asset, made and tagged with its class (without samples until loaded).
USoundBase* SoundAt(const std::string& Path);
// Synthesises the sound's samples if it has none yet; false for a path that is not a content sound.
bool LoadSound(const std::string& Path);
void LoadAllSounds();
} // namespace PalecrestContent
