// What a balance run writes and reads back: each fight's record with where it came from (the
// level's content, the tuning, the player, the frame rate, the build), the fights file written as
// fights finish, the CSV of every field, and the checks a merge makes before it tables shards.
#pragma once
#include "LevelLoader/LevelFile.h"
#include "Serialization/WholeFile.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace PalecrestHost
{
using BatchJson = nlohmann::ordered_json;

// What every fight of one batch shares: added to each record as "provenance". The level is named by
// its path relative to the project (as given when outside it) and by a hash of its bytes; the
// build by a hash of the program itself.
BatchJson BatchProvenance(const FLevel& Level, const FTuning& Tuning, const std::string& Player, double Fps,
                          double Seconds);
// What the batch was asked to play: the whole seed list and difficulties, and the shard "K/N".
BatchJson BatchAnnouncement(const std::string& Seeds, const std::vector<std::string>& Difficulties,
                            const std::string& Shard);

// A finished fight's summary made a batch's record: what the batch shares is added to it.
void AddBatchFields(BatchJson& Record, const BatchJson& Provenance, const BatchJson& Announced);

// A record's provenance as the table's header gives it; bPresent false when the record has none.
struct FRecordProvenance
{
    bool bPresent = false;
    std::optional<std::string> Level; // the level as the project names it
    std::string LevelHash = "?";
    double TimeLimit = 0.0;
    std::string Build = "?";
    std::string Tuning; // "CLASS.PATH = VALUE, ..." then the game mode's calls; "" when none
};
FRecordProvenance ProvenanceOf(const BatchJson& Record);

// The fights of a batch as JSON lines, one a fight, written as the fights finish (in the batch's
// order: a fight waits for those before it) through FWholeFileWriter, flushed after each, and named
// Path once the batch ends, however it ends (a batch cut short keeps every finished fight). A failed
// write (a full disk) leaves nothing under Path. Path "-" writes to standard output directly.
class FFightsFile
{
public:
    explicit FFightsFile(std::string InPath);
    ~FFightsFile();
    FFightsFile(const FFightsFile&) = delete;
    FFightsFile& operator=(const FFightsFile&) = delete;

    // "" or why the file cannot be started.
    std::string Open();
    // Fight Index finished with Record (records may come in any order).
    void Add(size_t Index, const BatchJson& Record);
    // Writes what waits (fights finished after one that never did), names the file; "" or why not.
    std::string Close();
    size_t Written() const { return WrittenCount; }
    const std::string& GetPath() const { return Path; }

private:
    std::string Path;
    FWholeFileWriter File;
    bool bStdout = false;
    size_t Next = 0; // the next fight in the batch's order
    size_t WrittenCount = 0;
    std::vector<std::optional<std::string>> Waiting;
    std::string Failure; // of standard output

    void WriteLine(const std::string& Line);
};

// One row per record with a column per field of the summary, nested names joined by dots
// ("player.hits.light ground"), then the batch's own fields (provenance, the batch asked for) and
// anything else a record holds; columns in the order the first record that has them gives them.
// Written whole (FWholeFileWriter). "" or why not.
std::string WriteFightsCsv(const std::vector<BatchJson>& Records, const std::string& Path);

// Sorted seeds as ranges: "1-40, 77, 90-99".
std::string SeedRangesText(const std::vector<uint64>& Sorted);

// The first provenance field two records disagree on, as "FIELD (A in FILEA, B in FILEB)", or "".
std::string ProvenanceDifference(const BatchJson& A, const std::string& FileA, const BatchJson& B,
                                 const std::string& FileB);
// The fights the shards' announcements name that no file holds, as "easy: seeds 3-5, 9"; one
// entry per difficulty, empty when none is missing.
std::vector<std::string>
MissingFights(const std::vector<BatchJson>& Records,
              const std::function<std::optional<std::vector<uint64>>(const std::string&)>& ParseSeeds);
} // namespace PalecrestHost
