// FName: the names of the game world (input names, actor tags, key names, sub-object names).
// A plain string with value semantics; comparisons are exact.
#pragma once
#include <compare>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

class FName
{
public:
    FName() = default;
    FName(const char* S) : Value(S ? S : "") {}
    FName(std::string S) : Value(std::move(S)) {}
    FName(std::string_view S) : Value(S) {}

    const std::string& ToString() const { return Value; }
    const char* c_str() const { return Value.c_str(); }
    bool IsNone() const { return Value.empty(); }

    friend bool operator==(const FName& A, const FName& B) { return A.Value == B.Value; }
    friend auto operator<=>(const FName& A, const FName& B) { return A.Value <=> B.Value; }
    friend std::ostream& operator<<(std::ostream& Os, const FName& N) { return Os << N.Value; }

private:
    std::string Value;
};

template <> struct std::hash<FName>
{
    size_t operator()(const FName& N) const noexcept { return std::hash<std::string>()(N.ToString()); }
};
