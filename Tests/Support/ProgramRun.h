// Running the built programs as a person does, from a shell, in a test's own scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ProgramRun
{
namespace fs = std::filesystem;

struct FProgramRun
{
    int Exit = -1;
    std::string Out;
    std::string Err;
};

inline std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

inline std::string ShellQuoted(const std::string& S)
{
    std::string Out = "'";
    for (char C : S)
    {
        Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
    }
    return Out + "'";
}

// The text's lines, without their line ends.
inline std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> Out;
    std::istringstream In(Text);
    for (std::string L; std::getline(In, L);)
    {
        Out.push_back(L);
    }
    return Out;
}

// The summary without its wall-time line, the one line that may differ between equal runs.
inline std::string WithoutWallTime(const std::string& Summary)
{
    std::istringstream In(Summary);
    std::string Line, Out;
    while (std::getline(In, Line))
    {
        if (Line.rfind("wall time:", 0) != 0)
        {
            Out += Line + "\n";
        }
    }
    return Out;
}

// Program with Args, after an optional "NAME=value ..." environment; output kept in files in Dir.
inline FProgramRun Run(const std::string& Program, const std::vector<std::string>& Args, const fs::path& Dir,
                       const std::string& Environment = "")
{
    std::string Command = Environment + (Environment.empty() ? "" : " ") + ShellQuoted(Program);
    for (const std::string& A : Args)
    {
        Command += " " + ShellQuoted(A);
    }
    const fs::path Out = Dir / "stdout.txt", Err = Dir / "stderr.txt";
    Command += " >" + ShellQuoted(Out.string()) + " 2>" + ShellQuoted(Err.string()) + " </dev/null";
    const int Status = std::system(Command.c_str());
    FProgramRun Result;
    Result.Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    Result.Out = ReadFile(Out);
    Result.Err = ReadFile(Err);
    return Result;
}

// A fixture with a fresh scratch folder named after the test.
class FScratchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string Name = std::string(Info->test_suite_name()) + "-" + Info->name();
        for (char& C : Name)
        {
            C = std::isalnum(static_cast<unsigned char>(C)) ? C : '-';
        }
        Dir = fs::temp_directory_path() / ("palecrest-" + Name + "-" + std::to_string(getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    fs::path Write(const std::string& Name, const std::string& Text)
    {
        const fs::path Path = Dir / Name;
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }

    fs::path Dir;
};
} // namespace ProgramRun
