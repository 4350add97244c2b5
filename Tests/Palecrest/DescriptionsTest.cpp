#include "Object/Object.h"
#include "Palecrest/Palecrest.h"

#include <gtest/gtest.h>

// `classes` and `rules` show one line on each member of the game's classes; a member added without
// one would show bare.
TEST(Descriptions, EveryReflectedMemberOfTheGamesClassesHasOne)
{
    std::vector<std::string> Bare;
    for (const UClass* C : FClassRegistry::All())
    {
        if (C->GetPackage() != PalecrestPackage || C->IsScriptClass())
        {
            continue;
        }
        for (const FProperty& P : C->Properties)
        {
            if (P.Description.empty())
            {
                Bare.push_back(C->GetName() + "." + P.Name);
            }
        }
        for (const FFunction& F : C->Functions)
        {
            if (F.Description.empty())
            {
                Bare.push_back(C->GetName() + "." + F.Name + "()");
            }
        }
        for (const FEventInfo& E : C->Events)
        {
            if (E.Description.empty())
            {
                Bare.push_back(C->GetName() + "." + E.Name + " (event)");
            }
        }
    }
    EXPECT_EQ(Bare, std::vector<std::string>{});
}
