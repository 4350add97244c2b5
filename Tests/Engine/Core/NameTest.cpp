/*
 * Checks that an interned name behaves as its text does in equality, order and hash, while each
 * distinct text is stored once at a fixed address. ToString returns a reference into that store,
 * which lets the tests compare addresses as well as contents. The count of stored texts belongs to
 * the class, not to one name, so it is compared with an earlier reading and not with a fixed
 * number.
 */
#include "Core/Name.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

TEST(InternedName, EqualTextsAreOneNameWhateverTheyAreMadeFrom)
{
    const std::string Text = "BP_DoctorController_123";
    const FName FromChars("BP_DoctorController_123");
    const FName FromString(Text);
    // The view ends in the middle of a longer text with no terminator after it, so the name must
    // be made from the view's length.
    const FName FromView(std::string_view("xBP_DoctorController_123x").substr(1, Text.size()));
    EXPECT_EQ(FromChars, FromString) << "a name made from the same text must be the same name";
    EXPECT_EQ(FromChars, FromView) << "a name made from a view of the same text must be the same name";
    EXPECT_EQ(FromView.ToString(), Text) << "a name must read back its own text";
    EXPECT_EQ(&FromChars.ToString(), &FromView.ToString()) << "one text must be kept once";
    // One text is the beginning of the other; a comparison that stopped at the shorter length
    // would confuse them.
    EXPECT_NE(FName("BP_Doctor_1"), FName("BP_Doctor_10")) << "different texts must stay different names";
    EXPECT_NE(FName("Mesh"), FName("mesh")) << "names must compare exactly, case included";
}

TEST(InternedName, TheEmptyNameIsNoneHoweverItIsMade)
{
    // A null pointer counts as empty text. It has to be caught before a string is built from it,
    // which the standard library does not allow.
    const FName Cases[] = {FName(), FName(""), FName(std::string()), FName(std::string_view()),
                           FName(static_cast<const char*>(nullptr))};
    for (const FName& N : Cases)
    {
        EXPECT_TRUE(N.IsNone()) << "an empty text must be the none name";
        EXPECT_EQ(N, FName()) << "every empty name must equal the default name";
        EXPECT_EQ(N.ToString(), "");
        EXPECT_STREQ(N.c_str(), "");
    }
    EXPECT_FALSE(FName("None").IsNone()) << "only the empty text is none";
}

// Sorted containers of names (key states, written files) must keep the text's order, not the order
// the names were first made in.
TEST(InternedName, NamesOrderByTheirTextNotByWhenTheyWereMade)
{
    // Made first on purpose: ordering by creation would put it ahead of Early.
    const FName Late("zz_made_first_for_this_test");
    const FName Early("aa_made_second_for_this_test");
    EXPECT_LT(Early, Late) << "names must order by their text";
    std::map<FName, int> Sorted{{Late, 1}, {Early, 2}, {FName("mm_between_for_this_test"), 3}};
    std::vector<std::string> Order;
    for (const auto& [Name, Value] : Sorted)
    {
        Order.push_back(Name.ToString());
    }
    EXPECT_EQ(Order, (std::vector<std::string>{"aa_made_second_for_this_test", "mm_between_for_this_test",
                                               "zz_made_first_for_this_test"}));
    // Hashing the text keeps the hash independent of when the name was made.
    EXPECT_EQ(std::hash<FName>()(Late), std::hash<std::string>()(Late.ToString()))
        << "a name must hash as its text does";
}

// A name's text is read through a reference (logs, replays, scripts); making many more names must
// not move it.
TEST(InternedName, ATextReadStaysValidWhileMoreNamesAreMade)
{
    const FName First("kept_while_the_table_grows");
    // Held across the loop below: storage that moved its strings while growing would leave this
    // reference dangling.
    const std::string& Text = First.ToString();
    // Read after First is made, so that name is not part of the growth measured later.
    const size_t Before = FName::NumInterned();
    for (int I = 0; I < 5000; ++I)
    {
        const FName Made("grown_name_" + std::to_string(I));
        ASSERT_EQ(Made.ToString(), "grown_name_" + std::to_string(I));
    }
    EXPECT_EQ(Text, "kept_while_the_table_grows") << "a read text must survive the table's growth";
    EXPECT_EQ(&Text, &First.ToString());
    EXPECT_GE(FName::NumInterned(), Before + 5000);
    const size_t After = FName::NumInterned();
    // 17 is among the numbers the loop already used, so this look-up must find the stored text.
    EXPECT_EQ(FName("grown_name_17").ToString(), "grown_name_17");
    EXPECT_EQ(FName::NumInterned(), After) << "a name made again must not add a text";
}
