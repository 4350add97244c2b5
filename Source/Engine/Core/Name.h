// FName: the names of the game world (object names, input names, actor tags, key names, sub-object
// names). Interned: every distinct text is kept once, in one table for the whole process, and a name
// is a small handle into it, so names compare by handle and copy for free. Texts are never dropped
// from the table: the distinct names a run sees are bounded by its content and the worlds' per-class
// counters, and counting every copy of every name to free the unused ones would cost more than they
// hold. Comparisons are exact; ordering and hashing are those of the text.
#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

class FName
{
public:
    FName() = default;
    FName(const char* S) : Index(S && *S ? Intern(std::string_view(S)) : 0) {}
    FName(const std::string& S) : Index(S.empty() ? 0 : Intern(S)) {}
    FName(std::string_view S) : Index(S.empty() ? 0 : Intern(S)) {}

    const std::string& ToString() const { return *Texts[Index]; }
    const char* c_str() const { return ToString().c_str(); }
    bool IsNone() const { return Index == 0; }

    friend bool operator==(const FName& A, const FName& B) { return A.Index == B.Index; }
    friend std::strong_ordering operator<=>(const FName& A, const FName& B)
    {
        return A.Index == B.Index ? std::strong_ordering::equal : A.ToString() <=> B.ToString();
    }
    friend std::ostream& operator<<(std::ostream& Os, const FName& N) { return Os << N.ToString(); }

    // How many distinct texts the table holds, the empty one included.
    static size_t NumInterned();

private:
    static uint32_t Intern(std::string_view S);

    // The table's view as it stands, kept up to date by Intern; entry 0 is the empty name, there
    // before any name is made.
    static inline const std::string NoneText{};
    static inline const std::string* const NoneTexts[1] = {&NoneText};
    static inline const std::string* const* Texts = NoneTexts;

    uint32_t Index = 0;
};

template <> struct std::hash<FName>
{
    size_t operator()(const FName& N) const noexcept { return std::hash<std::string>()(N.ToString()); }
};
