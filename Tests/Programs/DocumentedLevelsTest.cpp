// The level examples the documentation shows are levels the program accepts: each is taken from
// the text a reader copies it from and checked by the real program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

const fs::path SourceDir = fs::path(PALECREST_CONTENT_DIR).parent_path();

std::string ReadText(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

// Fenced blocks of the README whose text is a JSON object.
std::vector<std::string> ReadmeLevels()
{
    std::vector<std::string> Out;
    std::istringstream In(ReadText(SourceDir / "README.md"));
    std::string Line, Block;
    bool bInBlock = false;
    while (std::getline(In, Line))
    {
        if (Line.rfind("```", 0) == 0)
        {
            if (bInBlock && Block.rfind("{", 0) == 0)
            {
                Out.push_back(Block);
            }
            bInBlock = !bInBlock;
            Block.clear();
        }
        else if (bInBlock)
        {
            Block += Line + "\n";
        }
    }
    return Out;
}

// The example in a header comment: the lines from "//   {" to "//   }", without the comment marks.
std::string HeaderLevel(const fs::path& Header)
{
    std::istringstream In(ReadText(Header));
    std::string Line, Block;
    const std::string Mark = "//   ";
    while (std::getline(In, Line))
    {
        if (Block.empty() && Line != Mark + "{")
        {
            continue;
        }
        if (Line.rfind(Mark, 0) != 0)
        {
            break;
        }
        Block += Line.substr(Mark.size()) + "\n";
        if (Line == Mark + "}")
        {
            break;
        }
    }
    return Block;
}

TEST(DocumentedLevels, EveryExampleLevelPassesCheck)
{
    std::vector<std::pair<std::string, std::string>> Examples;
    for (const std::string& Level : ReadmeLevels())
    {
        Examples.emplace_back("README.md", Level);
    }
    ASSERT_FALSE(Examples.empty()) << "the README shows no level";
    Examples.emplace_back("LevelFile.h", HeaderLevel(SourceDir / "Source/Programs/LevelLoader/LevelFile.h"));
    ASSERT_FALSE(Examples.back().second.empty()) << "LevelFile.h shows no level";

    const fs::path File =
        fs::temp_directory_path() / ("palecrest-documented-" + std::to_string(getpid()) + ".json");
    for (const auto& [Where, Level] : Examples)
    {
        SCOPED_TRACE(Where + ":\n" + Level);
        std::ofstream(File, std::ios::binary) << Level;
        // A tuning example (class defaults by name) is checked as one.
        const bool bTuning = Level.find("\"defaults\"") != std::string::npos;
        const std::string Command = std::string("'") + PALECREST_PROGRAM + "' check " +
                                    (bTuning ? "--tuning " : "") + "'" + File.string() + "' 2>&1";
        FILE* Pipe = popen(Command.c_str(), "r");
        ASSERT_NE(Pipe, nullptr);
        std::string Output;
        char Buffer[4096];
        while (const size_t Got = fread(Buffer, 1, sizeof(Buffer), Pipe))
        {
            Output.append(Buffer, Got);
        }
        const int Status = pclose(Pipe);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Output;
        EXPECT_NE(Output.find(bTuning ? "a valid tuning" : "a valid level"), std::string::npos) << Output;
    }
    fs::remove(File);
}
} // namespace
