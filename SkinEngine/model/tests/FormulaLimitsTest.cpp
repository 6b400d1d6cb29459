// Formulas of model elements are bounded in terms before they are parsed: a
// longer one is refused with a message, and the objects read before it stay.

#include "SkinEngine/model/tests/support/ModelRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavrel;
using namespace Tavrel::ModelTests;
using Core::IMessageLog;

namespace {

// name + name + ... with `terms` terms.
std::string Sum(const std::string& name, int terms)
{
    std::string formula(name);
    for (int i = 1; i < terms; ++i)
        formula += "+" + name;
    return formula;
}

TEST(FormulaLimits, EveryFormulaOfAModelIsBoundedInTerms)
{
    struct SCase
    {
        const char* element;
        std::string start;
        std::string end;
        // The object that the element makes when its formula is accepted.
        const char* made;
        // The name the formula sums.
        const char* term;
    };
    const SCase cases[] = {
        {"FORMULA_PARAM", "<FORMULA_PARAM id='f' formula='", "'/>", "f", "a"},
        {"FORMULA_CURVE", "<FORMULA_CURVE id='f' formula='x*", "'/>", "f", "a"},
        {"FORMULA_SURFACE", "<FORMULA_SURFACE id='f' formula='x*y*", "'/>", "f", "a"},
        {"ACTION_TRIGGER",
         "<ACTION type='Script' id='bump' script='a = a + 1;'/>"
         "<ACTION_TRIGGER event_id='a.value_changed' action_id='bump' condition_formula='",
         "'/>", "bump", "a"},
        {"PARAM_LINK", "<PARAM id='b' max='100000'/><PARAM_LINK from='a' to='b' formula='", "'/>", "b", "x"},
    };
    for (const SCase& c : cases)
    {
        for (bool preParse : {false, true})
        {
            SCOPED_TRACE(std::string(c.element) + (preParse ? " with pre-parse" : ""));
            const std::string head = "<PARAM id='a' max='100000' exposed='true'/><PARAM id='before'/>";
            {
                // The terms of the element's own text count too: a formula
                // well within the limit builds.
                CModelRig rig;
                EXPECT_TRUE(rig.Parse(head + c.start + Sum(c.term, 9990) + c.end, preParse)) << rig.AllMessages();
                // A pre-parse builds only what is required.
                if (!preParse)
                {
                    EXPECT_NE(nullptr, rig.model.GetObjectsDictionary().GetObject(c.made));
                }
            }
            CModelRig rig;
            EXPECT_FALSE(rig.Parse(head + c.start + Sum(c.term, 10001) + c.end, preParse));
            const std::vector<std::string> errors = rig.Messages(IMessageLog::kError);
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(std::string(c.element) +
                          ": formula of more than 10000 terms refused; a skin formula has 10000 at most",
                      errors.front());
            if (!preParse)
            {
                EXPECT_NE(nullptr, rig.Param("before")) << "the objects read before stay";
            }
        }
    }
}

} // namespace
