/*
 * Rewrites JSON text around its comments. A scanner first maps where values, keys and items lie,
 * as a tree of offsets; the rewriter then walks that tree alongside the document before and after
 * the edit, copying unchanged stretches and writing new text where they differ. Both classes hold
 * the text by reference and the offsets point into it, so it must not change until the result is
 * built. The result is parsed once more and returned only if it equals the edited document.
 */
#include "Window/Designer/CommentedJson.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
using Json = nlohmann::ordered_json;

// Where a value lies in the text: [Begin, End), and for objects and arrays where each member or
// element does (a member from its key's opening quote).
struct FNode
{
    size_t Begin = 0, End = 0;
    bool bObject = false, bArray = false;
    std::vector<std::string> Keys;
    std::vector<size_t> ItemBegin;
    std::vector<FNode> Children;
};

// Walks the text once with a cursor, P, that moves only forward, and records offsets in FNode. A
// false from a method ends the scan, so a half-filled node is never used. The spelling of numbers
// and literals is not checked here.
class FScanner
{
public:
    explicit FScanner(const std::string& InText) : T(InText) {}

    bool Document(FNode& Root)
    {
        Skip();
        if (!Value(Root))
        {
            return false;
        }
        Skip();
        return P == T.size();
    }

private:
    void Skip()
    {
        while (P < T.size())
        {
            if (std::isspace(static_cast<unsigned char>(T[P])))
            {
                ++P;
            }
            else if (T.compare(P, 2, "//") == 0)
            {
                const size_t Eol = T.find('\n', P);
                P = Eol == std::string::npos ? T.size() : Eol + 1;
            }
            else if (T.compare(P, 2, "/*") == 0)
            {
                const size_t Close = T.find("*/", P + 2);
                P = Close == std::string::npos ? T.size() : Close + 2;
            }
            else
            {
                return;
            }
        }
    }

    bool String()
    {
        if (P >= T.size() || T[P] != '"')
        {
            return false;
        }
        for (++P; P < T.size(); ++P)
        {
            if (T[P] == '\\')
            {
                // The character after a backslash is stepped over as well, so an escaped quote
                // does not end the string.
                ++P;
            }
            else if (T[P] == '"')
            {
                ++P;
                return true;
            }
        }
        return false;
    }

    bool Container(FNode& N, char Close)
    {
        ++P;
        Skip();
        if (P < T.size() && T[P] == Close)
        {
            // An empty container returns with no children, and Rewrite then replaces it whole if
            // it changed, as it does a number.
            ++P;
            return true;
        }
        while (P < T.size())
        {
            N.ItemBegin.push_back(P);
            if (N.bObject)
            {
                const size_t KeyBegin = P;
                if (!String())
                {
                    return false;
                }
                const Json Key = Json::parse(T.substr(KeyBegin, P - KeyBegin), nullptr, false);
                if (!Key.is_string())
                {
                    return false;
                }
                N.Keys.push_back(Key.get<std::string>());
                Skip();
                if (P >= T.size() || T[P] != ':')
                {
                    return false;
                }
                ++P;
                Skip();
            }
            // Children, ItemBegin and, for an object, Keys grow in step, so one index serves all
            // three.
            N.Children.emplace_back();
            if (!Value(N.Children.back()))
            {
                return false;
            }
            Skip();
            if (P < T.size() && T[P] == ',')
            {
                ++P;
                Skip();
                continue;
            }
            if (P < T.size() && T[P] == Close)
            {
                ++P;
                return true;
            }
            return false;
        }
        return false;
    }

    bool Value(FNode& N)
    {
        N.Begin = P;
        bool bOk = false;
        if (P < T.size() && (T[P] == '{' || T[P] == '['))
        {
            N.bObject = T[P] == '{';
            N.bArray = !N.bObject;
            bOk = Container(N, N.bObject ? '}' : ']');
        }
        else if (P < T.size() && T[P] == '"')
        {
            bOk = String();
        }
        else
        {
            // A number or a literal: up to the next delimiter.
            while (P < T.size() && !std::isspace(static_cast<unsigned char>(T[P])) &&
                   std::string_view(",]}/").find(T[P]) == std::string_view::npos)
            {
                ++P;
            }
            bOk = P > N.Begin;
        }
        N.End = P;
        return bOk;
    }

    const std::string& T;
    size_t P = 0;
};

// The names of an array's elements when every element is an object with a name of its own.
std::optional<std::vector<std::string>> NamesOf(const Json& Array)
{
    // One element without a text name, or with a name met before, makes names useless for
    // matching, and the whole array is refused. An empty array gives an empty list, not a refusal,
    // so emptying a named array still goes by name.
    std::vector<std::string> Out;
    std::set<std::string> Seen;
    for (const Json& E : Array)
    {
        const auto It = E.is_object() ? E.find("name") : E.end();
        if (!E.is_object() || It == E.end() || !It->is_string() ||
            !Seen.insert(It->get<std::string>()).second)
        {
            return std::nullopt;
        }
        Out.push_back(It->get<std::string>());
    }
    return Out;
}

class FRewriter
{
public:
    explicit FRewriter(const std::string& InText) : T(InText) {}

    // Chooses the least that must be written anew. N must describe the text of Before, as the two
    // are walked together; Members and Elements call back here for the values inside.
    std::string Rewrite(const FNode& N, const Json& Before, const Json& After) const
    {
        // Equal values keep their text to the letter. Numbers compare by value, so 1 edited to 1.0
        // keeps the 1.
        if (Before == After)
        {
            return T.substr(N.Begin, N.End - N.Begin);
        }
        if (N.Children.empty())
        {
            return OneLineJson(After);
        }
        if (N.bObject && Before.is_object() && After.is_object())
        {
            return Members(N, Before, After);
        }
        if (N.bArray && Before.is_array() && After.is_array())
        {
            return Elements(N, Before, After);
        }
        return OneLineJson(After);
    }

private:
    // One of the output's items: an item of the text (its index) or a new one (its text).
    struct FItem
    {
        std::optional<size_t> Original;
        std::string Text;
    };

    // The text between item I and the next, without the comma that parts them.
    std::string GapAfter(const FNode& N, size_t I) const
    {
        std::string Gap = T.substr(N.Children[I].End, N.ItemBegin[I + 1] - N.Children[I].End);
        // The comma is the gap's one character outside its comments.
        for (size_t P = 0; P < Gap.size(); ++P)
        {
            if (Gap.compare(P, 2, "//") == 0)
            {
                P = std::min(Gap.find('\n', P), Gap.size());
            }
            else if (Gap.compare(P, 2, "/*") == 0)
            {
                P = std::min(Gap.find("*/", P) + 1, Gap.size());
            }
            else if (Gap[P] == ',')
            {
                Gap.erase(P, 1);
                break;
            }
        }
        return Gap;
    }

    // How a new item is set off: on a line of its own where the items are, else after a space.
    std::string Lead(const FNode& N) const
    {
        // Looks back from the first item: if only blanks lie between it and the line's start,
        // those blanks are the indent to copy. In { "a": 1 } the brace is in the way, so a space
        // is used.
        const size_t LineStart = T.rfind('\n', N.ItemBegin[0]);
        if (LineStart == std::string::npos)
        {
            return " ";
        }
        const std::string Indent = T.substr(LineStart + 1, N.ItemBegin[0] - LineStart - 1);
        return Indent.find_first_not_of(" \t") == std::string::npos ? "\n" + Indent : " ";
    }

    static bool HasComment(const std::string& Gap)
    {
        return Gap.find("//") != std::string::npos || Gap.find("/*") != std::string::npos;
    }

    // Gaps run together where items were taken out: their comments are kept, and of gaps that hold
    // only a layout, the first.
    static void AddGap(std::string& Pending, const std::string& Gap)
    {
        if (!HasComment(Gap))
        {
            Pending = Pending.empty() ? Gap : Pending;
            return;
        }
        if (!HasComment(Pending))
        {
            Pending = Gap;
            return;
        }
        if (!Gap.empty() && Gap.front() == '\n')
        {
            // Blanks before a line break would be left trailing. The break that ends a // comment
            // is not among them, so what is added next does not become part of that comment.
            Pending.erase(Pending.find_last_not_of(" \t") + 1);
        }
        Pending += Gap;
    }

    // Lays the items between the brackets, with Pending carrying the text due before the next one.
    // Items from the text must come first and in its order, with Kept true for just those, as the
    // gaps are gathered by walking forward from each. Taking b out of [a, b, c] gathers two plain
    // gaps after a, keeps the first and gives [a, c].
    std::string Join(const FNode& N, const std::vector<FItem>& Items, const std::vector<bool>& Kept) const
    {
        std::string Out = T.substr(N.Begin, 1);
        std::string Pending = T.substr(N.Begin + 1, N.ItemBegin[0] - N.Begin - 1);
        bool bFirst = true;
        const size_t Last = N.Children.size() - 1;
        // What stood between the items taken out from the front is kept (their comments, say).
        for (size_t I = 0; I < Last && !Kept[I]; ++I)
        {
            AddGap(Pending, GapAfter(N, I));
        }
        for (const FItem& Item : Items)
        {
            if (!bFirst)
            {
                // The comma goes straight after the previous item, before the gap's comment, so a
                // // comment cannot swallow it.
                Out += ",";
            }
            bFirst = false;
            // A new item takes over the gap left by items taken out at the end, if there is one,
            // and otherwise is set off by Lead.
            Out += Item.Original || !Pending.empty() ? Pending : Lead(N);
            Pending.clear();
            Out += Item.Text;
            if (Item.Original)
            {
                // The gaps after it, and after any items taken out that followed it.
                for (size_t I = *Item.Original; I < Last && (I == *Item.Original || !Kept[I]); ++I)
                {
                    AddGap(Pending, GapAfter(N, I));
                }
            }
        }
        // Before the closing bracket its own layout stands; only comments are carried there.
        return Out + (HasComment(Pending) ? Pending : std::string()) +
               T.substr(N.Children[Last].End, N.End - N.Children[Last].End);
    }

    std::string Members(const FNode& N, const Json& Before, const Json& After) const
    {
        std::vector<FItem> Items;
        std::vector<bool> Kept(N.Children.size(), false);
        for (size_t I = 0; I < N.Children.size(); ++I)
        {
            const auto It = After.find(N.Keys[I]);
            if (It == After.end() || !Before.contains(N.Keys[I]))
            {
                continue;
            }
            Kept[I] = true;
            const FNode& V = N.Children[I];
            // The key and what lies between it and the value are copied as they stand; only the
            // value is rewritten.
            Items.push_back({I, T.substr(N.ItemBegin[I], V.Begin - N.ItemBegin[I]) +
                                    Rewrite(V, Before.at(N.Keys[I]), *It)});
        }
        for (const auto& [Key, Value] : After.items())
        {
            if (std::find(N.Keys.begin(), N.Keys.end(), Key) == N.Keys.end())
            {
                Items.push_back({std::nullopt, Json(Key).dump() + ": " + OneLineJson(Value)});
            }
        }
        return Items.empty() ? OneLineJson(After) : Join(N, Items, Kept);
    }

    // Matches elements by name where both sides allow it, else by position, which needs equal
    // lengths. Kept elements stay in the text's order and new ones follow, so an edit that orders
    // them otherwise does not read back as After: A, B turned into C, B comes out as B, C and is
    // refused at the end.
    std::string Elements(const FNode& N, const Json& Before, const Json& After) const
    {
        const std::optional<std::vector<std::string>> Was = NamesOf(Before), Now = NamesOf(After);
        if (!Was || !Now)
        {
            if (Before.size() != After.size() || Before.size() != N.Children.size())
            {
                return OneLineJson(After);
            }
            std::vector<FItem> Items;
            for (size_t I = 0; I < N.Children.size(); ++I)
            {
                Items.push_back({I, Rewrite(N.Children[I], Before[I], After[I])});
            }
            return Join(N, Items, std::vector<bool>(N.Children.size(), true));
        }
        std::vector<FItem> Items;
        std::vector<bool> Kept(N.Children.size(), false);
        for (size_t I = 0; I < N.Children.size() && I < Was->size(); ++I)
        {
            const auto It = std::find(Now->begin(), Now->end(), (*Was)[I]);
            if (It != Now->end())
            {
                Kept[I] = true;
                Items.push_back({I, Rewrite(N.Children[I], Before[I], After[It - Now->begin()])});
            }
        }
        for (size_t J = 0; J < Now->size(); ++J)
        {
            if (std::find(Was->begin(), Was->end(), (*Now)[J]) == Was->end())
            {
                Items.push_back({std::nullopt, OneLineJson(After[J])});
            }
        }
        return Items.empty() ? OneLineJson(After) : Join(N, Items, Kept);
    }

    const std::string& T;
};
} // namespace

std::string OneLineJson(const Json& Value)
{
    if (Value.is_array())
    {
        std::string Out = "[";
        for (size_t I = 0; I < Value.size(); ++I)
        {
            Out += (I ? ", " : "") + OneLineJson(Value[I]);
        }
        return Out + "]";
    }
    if (Value.is_object())
    {
        // Without this case the braces would hold two spaces.
        if (Value.empty())
        {
            return "{}";
        }
        std::string Out = "{ ";
        bool bFirst = true;
        for (const auto& [Key, V] : Value.items())
        {
            Out += (bFirst ? "" : ", ") + Json(Key).dump() + ": " + OneLineJson(V);
            bFirst = false;
        }
        return Out + " }";
    }
    return Value.dump();
}

std::optional<std::string> RewriteKeepingComments(const std::string& Text, const Json& Before,
                                                  const Json& After)
{
    FNode Root;
    // The text must read as Before, since the rewriter pairs the nodes scanned from it with
    // Before's values by key and index.
    if (!FScanner(Text).Document(Root) || Json::parse(Text, nullptr, false, true) != Before)
    {
        return std::nullopt;
    }
    // Comments ahead of and behind the root value lie outside its node and are copied here.
    std::string Out =
        Text.substr(0, Root.Begin) + FRewriter(Text).Rewrite(Root, Before, After) + Text.substr(Root.End);
    // Nothing is written that does not read back as the edited document.
    if (Json::parse(Out, nullptr, false, true) != After)
    {
        return std::nullopt;
    }
    return Out;
}
