/*
 * Parses formula texts and compares the resulting trees, statuses and term counts with expected
 * ones. Parse turns a text into a CFormulaParse, and Format writes its tree out as a string, so
 * one table of text pairs can describe the grammar, with FAIL for refused texts. Generated texts
 * then probe the limits on nesting and depth and the flat form of long chains; the longest of
 * these is walked by a loop, as Format would recurse once per level. The grammar table is parsed
 * again by several threads, which must all get the same trees.
 */
#include "math/formula/FormulaTree.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Tavrel::Math;

namespace {

// Names the kinds as the expected trees spell them. A value outside the list becomes "?", so an
// unexpected node shows up as a readable mismatch.
const char* KindName(int kind)
{
    switch (kind)
    {
    case kFormulaParam: return "PARAM";
    case kFormulaNegate: return "NEGATE";
    case kFormulaString: return "STRING";
    case kFormulaOr: return "OR";
    case kFormulaAnd: return "AND";
    case kFormulaEquals: return "EQUALS";
    case kFormulaNotEquals: return "NOTEQUALS";
    case kFormulaLowerThan: return "LTH";
    case kFormulaLowerThanEqual: return "LTEQ";
    case kFormulaGreaterThan: return "GT";
    case kFormulaGreaterThanEqual: return "GTEQ";
    case kFormulaPlus: return "PLUS";
    case kFormulaMinus: return "MINUS";
    case kFormulaMult: return "MULT";
    case kFormulaDiv: return "DIV";
    case kFormulaMod: return "MOD";
    case kFormulaPow: return "POW";
    case kFormulaNot: return "NOT";
    case kFormulaInteger: return "INTEGER";
    case kFormulaFloat: return "FLOAT";
    case kFormulaDateTime: return "DATETIME";
    case kFormulaBoolean: return "BOOLEAN";
    case kFormulaIdent: return "IDENT";
    default: return "?";
    }
}

// KIND, then ":text" when the text is not the kind's name; a node with
// children is "(head child ...)".
std::string Format(const CFormulaNode& node)
{
    std::string head = KindName(node.GetKind());
    const char* text = node.GetText();
    // Null is handled first because comparing a std::string with a null char pointer is undefined.
    if (text == nullptr)
        head += ":<null>";
    else if (head != text)
        head += std::string(":") + text;
    // A leaf has no parentheses, so the call "f()" prints as "IDENT:f", while the variable x
    // prints as "(PARAM IDENT:x)" because its name is a child of the PARAM node.
    if (node.GetChildCount() == 0)
        return head;
    std::string result = "(" + head;
    // Recurses once per tree level, which is fine for the short table texts but not for a chain of
    // a hundred thousand links.
    for (int i = 0; i < node.GetChildCount(); ++i)
        result += " " + Format(node.GetChild(i));
    return result + ")";
}

// The tree of `formula` as text, or "FAIL".
std::string Parse(const char* formula)
{
    // The parse object lives until Format has copied the whole tree into text, so no node is used
    // after it is gone.
    CFormulaParse parse(formula);
    if (!parse.Succeeded())
        return "FAIL";
    EXPECT_TRUE(parse.GetRoot().IsValid());
    return Format(parse.GetRoot());
}

// A formula and the exact text Format should give for it.
struct SGrammarCase
{
    const char* formula;
    const char* tree; // "FAIL" for a refused text
};

// Different spellings of an operator share a kind and differ only in text, as in EQUALS:= and
// EQUALS:==. The tree "(OR:or (EQUALS:== (EQUALS:= ...) ...) ...)" shows '=' and '==' on one
// level, grouped from the left, with "or" below them in precedence. Keywords are lower case and
// must be whole words, so "Or", "or2" and "or.x" are identifiers. Numbers, strings and date-times
// keep their written form, including leading zeros, quotes and escapes.
const SGrammarCase kCases[] = {
    // Precedence, associativity, parentheses.
    {"1+2*3", "(PLUS:+ INTEGER:1 (MULT:* INTEGER:2 INTEGER:3))"},
    {"(1+2)*3", "(MULT:* (PLUS:+ INTEGER:1 INTEGER:2) INTEGER:3)"},
    {"8-3-2", "(MINUS:- (MINUS:- INTEGER:8 INTEGER:3) INTEGER:2)"},
    {"2^3^2", "(POW:^ (POW:^ INTEGER:2 INTEGER:3) INTEGER:2)"},
    {"-2^2", "(POW:^ (NEGATE INTEGER:2) INTEGER:2)"},
    {"2^-1", "(POW:^ INTEGER:2 (NEGATE INTEGER:1))"},
    {"a<b<c", "(LTH:< (LTH:< (PARAM IDENT:a) (PARAM IDENT:b)) (PARAM IDENT:c))"},
    {"6/3%2", "(MOD:% (DIV:/ INTEGER:6 INTEGER:3) INTEGER:2)"},
    {"a or b and c", "(OR:or (PARAM IDENT:a) (AND:and (PARAM IDENT:b) (PARAM IDENT:c)))"},
    {"a || b", "(OR:|| (PARAM IDENT:a) (PARAM IDENT:b))"},
    {"a && b", "(AND:&& (PARAM IDENT:a) (PARAM IDENT:b))"},
    {"a = 1 == 2 or 1", "(OR:or (EQUALS:== (EQUALS:= (PARAM IDENT:a) INTEGER:1) INTEGER:2) INTEGER:1)"},
    {"1+2 < 3*4 = true", "(EQUALS:= (LTH:< (PLUS:+ INTEGER:1 INTEGER:2) (MULT:* INTEGER:3 INTEGER:4)) BOOLEAN:true)"},
    {"x = 1", "(EQUALS:= (PARAM IDENT:x) INTEGER:1)"},
    {"x == 1", "(EQUALS:== (PARAM IDENT:x) INTEGER:1)"},
    {"x <> 1", "(NOTEQUALS:<> (PARAM IDENT:x) INTEGER:1)"},
    {"x != 1", "(NOTEQUALS:!= (PARAM IDENT:x) INTEGER:1)"},
    {"x<=1", "(LTEQ:<= (PARAM IDENT:x) INTEGER:1)"},
    {"x>=1", "(GTEQ:>= (PARAM IDENT:x) INTEGER:1)"},
    {"x>1", "(GT:> (PARAM IDENT:x) INTEGER:1)"},
    {"x === 1", "FAIL"},
    // Prefix operators.
    {"!a == b", "(EQUALS:== (NOT:! (PARAM IDENT:a)) (PARAM IDENT:b))"},
    {"not a and b", "(AND:and (NOT:not (PARAM IDENT:a)) (PARAM IDENT:b))"},
    {"not(x)", "(NOT:not (PARAM IDENT:x))"},
    {"-(-x)", "(NEGATE (NEGATE (PARAM IDENT:x)))"},
    {"!(!x)", "(NOT:! (NOT:! (PARAM IDENT:x)))"},
    {"- x", "(NEGATE (PARAM IDENT:x))"},
    {"1 - -2", "(MINUS:- INTEGER:1 (NEGATE INTEGER:2))"},
    {"--x", "FAIL"},
    {"!!x", "FAIL"},
    {"-!x", "FAIL"},
    // Words and identifiers.
    {"order", "(PARAM IDENT:order)"},
    {"or2", "(PARAM IDENT:or2)"},
    {"or.x", "(PARAM IDENT:or.x)"},
    {"true$", "(PARAM IDENT:true$)"},
    {"Or", "(PARAM IDENT:Or)"},
    {"TRUE", "(PARAM IDENT:TRUE)"},
    {"note", "(PARAM IDENT:note)"},
    {"notx", "(PARAM IDENT:notx)"},
    {"not x", "(NOT:not (PARAM IDENT:x))"},
    {"dsp.input1", "(PARAM IDENT:dsp.input1)"},
    {"_a$1", "(PARAM IDENT:_a$1)"},
    {"$", "(PARAM IDENT:$)"},
    {"true", "BOOLEAN:true"},
    {"false", "BOOLEAN:false"},
    {"or", "FAIL"},
    // Calls.
    {"abs(x)", "(IDENT:abs (PARAM IDENT:x))"},
    {"f()", "IDENT:f"},
    {"f(1, 2, 3)", "(IDENT:f INTEGER:1 INTEGER:2 INTEGER:3)"},
    {"min(x, 1) ^ 0.5", "(POW:^ (IDENT:min (PARAM IDENT:x) INTEGER:1) FLOAT:0.5)"},
    {"f(g(x), -y)", "(IDENT:f (IDENT:g (PARAM IDENT:x)) (NEGATE (PARAM IDENT:y)))"},
    {"f(1,)", "FAIL"},
    {"f(,1)", "FAIL"},
    {"f(1", "FAIL"},
    {"f x", "FAIL"},
    // Numbers.
    {".5", "FLOAT:.5"},
    {"0.25", "FLOAT:0.25"},
    {"007", "INTEGER:007"},
    {"1.", "FAIL"},
    {"1e3", "FAIL"},
    {"1.2.3", "FAIL"},
    // Strings and date-times, kept as written.
    {"'it\\'s'", "STRING:'it\\'s'"},
    {"'a\\\\b\\n\\r\\t\\u00fF'", "STRING:'a\\\\b\\n\\r\\t\\u00fF'"},
    {"''", "STRING:''"},
    {"'\xe9t\xe9'", "STRING:'\xe9t\xe9'"},
    {"1 + 'a'", "(PLUS:+ INTEGER:1 STRING:'a')"},
    {"'abc", "FAIL"},
    {"'a\\x'", "FAIL"},
    {"'\\u12'", "FAIL"},
    {"'a\tb'", "FAIL"},
    {"#2010-01-01#", "DATETIME:#2010-01-01#"},
    {"#a\tb#", "DATETIME:#a\tb#"},
    {"#2010", "FAIL"},
    // Lexical errors.
    {"x & y", "FAIL"},
    {"x | y", "FAIL"},
    {"x ? 2", "FAIL"},
    {"[x]", "FAIL"},
    {"2 # 3", "FAIL"},
    {"{x}", "FAIL"},
    {"x;", "FAIL"},
    {"\"x\"", "FAIL"},
    {"x\\", "FAIL"},
    {"\xe9", "FAIL"},
    {"1 \xc3\xa9 2", "FAIL"},
    // Syntax errors, trailing garbage.
    {"x y", "FAIL"},
    {"1 2", "FAIL"},
    {"(x))", "FAIL"},
    {"x)", "FAIL"},
    {"(", "FAIL"},
    {"()", "FAIL"},
    {"1 + * 2", "FAIL"},
    {"* 2", "FAIL"},
    {"1 +", "FAIL"},
    {"1 + 2 3", "FAIL"},
    {"'a' 'b'", "FAIL"},
    {"", "FAIL"},
    {"   ", "FAIL"},
    // White space.
    {"1\t+\n2\r*\f3", "(PLUS:+ INTEGER:1 (MULT:* INTEGER:2 INTEGER:3))"},
    {"  x  ", "(PARAM IDENT:x)"},
    {"1 \v+ 2", "FAIL"},
};

// The text is printed between brackets on failure, so that empty and blank formulas can be told
// apart.
TEST(FormulaGrammarTest, AcceptsAndRefusesTheTableOfTexts)
{
    for (const SGrammarCase& c : kCases)
        EXPECT_EQ(c.tree, Parse(c.formula)) << "formula: [" << c.formula << "]";
}

// Null is an accepted argument: the parse just reports failure, and its root is an invalid node
// that can still be asked.
TEST(FormulaGrammarTest, NullTextIsNotParsed)
{
    CFormulaParse parse(nullptr);
    EXPECT_FALSE(parse.Succeeded());
    EXPECT_FALSE(parse.GetRoot().IsValid());
}

TEST(FormulaGrammarTest, NodeViewOutOfRangeGivesInvalidNodes)
{
    CFormulaParse parse("f(1)");
    ASSERT_TRUE(parse.Succeeded());
    CFormulaNode root = parse.GetRoot();
    EXPECT_EQ(kFormulaIdent, root.GetKind());
    EXPECT_STREQ("f", root.GetText());
    // The call has one argument, so 0 is the only valid index; -1 and 1 are the nearest ones
    // outside it.
    EXPECT_FALSE(root.GetChild(-1).IsValid());
    EXPECT_FALSE(root.GetChild(1).IsValid());
    // A default-made node answers all the queries with zero, null or another invalid node, so code
    // that walks a tree may go past its end without checking first.
    CFormulaNode none;
    EXPECT_EQ(0, none.GetKind());
    EXPECT_EQ(nullptr, none.GetText());
    EXPECT_EQ(0, none.GetChildCount());
    EXPECT_FALSE(none.GetChild(0).IsValid());
}

std::string Repeat(const std::string& piece, int count)
{
    std::string result;
    // Reserves the full length at once, as some of these texts run to hundreds of thousands of
    // characters. The count must not be negative, because the product is unsigned.
    result.reserve(piece.size() * count);
    for (int i = 0; i < count; ++i)
        result += piece;
    return result;
}

// Links of a left-grouped chain of `kind` over integer leaves, counted from
// the top without recursing; -1 when the tree is not such a chain.
int ChainLinks(CFormulaNode node, int kind)
{
    int links = 0;
    // Steps into the first child, where a left-grouped chain continues. "1+1+1" goes from the
    // outer PLUS to the inner one and then to an integer, which counts two links.
    for (; node.GetKind() == kind && node.GetChildCount() == 2; node = node.GetChild(0), ++links)
    {
        if (node.GetChild(1).GetKind() != kFormulaInteger)
            return -1;
    }
    // The loop also stops at a node of another kind, so the last node must be an integer for the
    // count to hold. A lone integer is a chain of zero links.
    return node.GetKind() == kFormulaInteger ? links : -1;
}

// Expected outcome for a text put together at run time, hence a std::string. Refused texts expect
// chainsFlat to be false.
struct SStatusCase
{
    std::string formula;
    EFormulaParseStatus status;
    bool chainsFlat;
};

// Separates the two ways a text can be large: operators in a row are accepted at any length, while
// nesting is refused once it passes a limit.
TEST(FormulaGrammarTest, LongChainsParseWhileDeepNestingIsRefusedAsTooDeep)
{
    const int deep = 100000;
    // Nine tree levels per repetition (OR down to the call), two for the
    // innermost name: 28 repetitions make 254 levels, 29 make 263.
    const std::string level = "x or x and x = x < x + x * x ^ -f(";
    // The largest number of parentheses around a single name that is still accepted; one more is
    // refused in the table below.
    const int parentheses = kMaxFormulaNesting - 1;
    // The limits are tested from both sides: kMaxFormulaTreeDepth - 1 links are still nested and
    // one more turns the chain flat. A flat chain does not excuse the nesting around it, so the
    // same sum passes under 20 levels and is refused under 29. "((((1." is invalid and not too
    // deep, since its fault is the number.
    const SStatusCase cases[] = {
        // Thousands of levels of nesting.
        {Repeat("(", deep) + "1" + Repeat(")", deep), kFormulaTooDeep, false},
        {Repeat("f(", deep) + "1" + Repeat(")", deep), kFormulaTooDeep, false},
        {Repeat("-(", deep) + "1" + Repeat(")", deep), kFormulaTooDeep, false},
        {Repeat("(", deep), kFormulaTooDeep, false},
        // The nesting limit.
        {Repeat("(", parentheses) + "x" + Repeat(")", parentheses), kFormulaParsed, false},
        {Repeat("(", parentheses + 1) + "x" + Repeat(")", parentheses + 1), kFormulaTooDeep, false},
        // The depth limit, reached by ordinary precedence levels.
        {Repeat(level, 28) + "x" + Repeat(")", 28), kFormulaParsed, false},
        {Repeat(level, 29) + "x" + Repeat(")", 29), kFormulaTooDeep, false},
        // Chains of any length: as deep as the tree may nest, then held flat.
        {"1" + Repeat("+1", kMaxFormulaTreeDepth - 1), kFormulaParsed, false},
        {"1" + Repeat("+1", kMaxFormulaTreeDepth), kFormulaParsed, true},
        {"1" + Repeat("+1", deep), kFormulaParsed, true},
        {"1" + Repeat("^1", deep), kFormulaParsed, true},
        {"1" + Repeat("-2*3/4%5", deep / 4), kFormulaParsed, true},
        {"x" + Repeat(" or y and z", deep / 4), kFormulaParsed, true},
        // A chain under nesting, and nesting in every link of a chain.
        {Repeat("sin(", 60) + "1" + Repeat("+1", 300) + Repeat(")", 60), kFormulaParsed, true},
        {"1" + Repeat("+(2*-(3+4))", deep / 10), kFormulaParsed, true},
        {Repeat(level, 20) + "1" + Repeat("+1", 1000) + Repeat(")", 20), kFormulaParsed, true},
        {Repeat(level, 29) + "1" + Repeat("+1", 1000) + Repeat(")", 29), kFormulaTooDeep, false},
        // Wide is not deep: many arguments of one call.
        {"f(1" + Repeat(",1", 10000) + ")", kFormulaParsed, false},
        // Invalid texts stay invalid, however long.
        {"1" + Repeat("+1", deep) + "+", kFormulaInvalid, false},
        {"1 +", kFormulaInvalid, false},
        {"", kFormulaInvalid, false},
        {"((((1.", kFormulaInvalid, false},
    };
    for (const SStatusCase& c : cases)
    {
        SCOPED_TRACE(c.formula.substr(0, 60));
        CFormulaParse parse(c.formula.c_str());
        EXPECT_EQ(c.status, parse.GetStatus());
        // Status, success flag and root have to agree: only a parsed text has a valid root.
        EXPECT_EQ(c.status == kFormulaParsed, parse.Succeeded());
        EXPECT_EQ(c.status == kFormulaParsed, parse.GetRoot().IsValid());
        EXPECT_EQ(c.chainsFlat, parse.HoldsChainsFlat());
    }
    EXPECT_EQ(kFormulaInvalid, CFormulaParse(nullptr).GetStatus());

    // A long chain is the same left-grouped tree as a short one.
    CFormulaParse chain(("1" + Repeat("+1", deep)).c_str());
    // All the links are reachable through GetChild as ordinary two-child nodes, although the chain
    // is held flat.
    EXPECT_EQ(deep, ChainLinks(chain.GetRoot(), kFormulaPlus));

    // Parentheses inside strings and date-times are text, not nesting.
    EXPECT_EQ("STRING:'" + Repeat("(", 1000) + "'", Parse(("'" + Repeat("(", 1000) + "'").c_str()));
    EXPECT_EQ("DATETIME:#" + Repeat("(", 1000) + "#", Parse(("#" + Repeat("(", 1000) + "#").c_str()));
    // The escaped quote does not end the string, so the parentheses after it are real ones again,
    // and x is parsed as an operand.
    EXPECT_EQ("(PLUS:+ STRING:'\\'' (PARAM IDENT:x))", Parse("'\\'' + (x)"));
    // Parentheses leave no nodes of their own; even the largest accepted number around x gives the
    // tree of a plain x.
    EXPECT_EQ("(PARAM IDENT:x)", Parse((Repeat("(", parentheses) + "x" + Repeat(")", parentheses)).c_str()));
}

TEST(FormulaGrammarTest, ParsesFromSeveralThreadsAtOnce)
{
    const int threadCount = 8;
    // One result list per thread, created before any thread starts. Each thread writes only to its
    // own entry, so no lock is needed.
    std::vector<std::vector<std::string>> results(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        // The index is captured by value because the loop goes on changing t while the thread
        // runs.
        threads.emplace_back([t, &results] {
            for (int round = 0; round < 20; ++round)
                for (const SGrammarCase& c : kCases)
                {
                    // Only the first round is kept for comparison; the remaining nineteen keep the
                    // threads parsing at the same time.
                    if (round == 0)
                        results[t].push_back(Parse(c.formula));
                    else
                        Parse(c.formula);
                }
        });
    }
    // All threads are joined before the results are read, which makes their writes visible here.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t)
    {
        // The sizes are checked first, since the loop below uses the same index for both lists.
        ASSERT_EQ(sizeof(kCases) / sizeof(kCases[0]), results[t].size());
        for (size_t i = 0; i < results[t].size(); ++i)
            EXPECT_EQ(kCases[i].tree, results[t][i]) << "formula: [" << kCases[i].formula << "]";
    }
}

} // namespace

TEST(FormulaGrammarTest, TermsAreCountedAsTheLexerReadsThem)
{
    struct SCase
    {
        const char* formula;
        std::size_t terms;
    };
    // Names, numbers and literals count as terms, and so do the word operators: "gain > 0.5 and
    // not muted" is gain, 0.5, and, not, muted. Symbols, commas and parentheses do not count. The
    // text need not be a valid formula, and a literal that is not closed takes in the rest of it
    // as one term.
    const SCase cases[] = {
        {nullptr, 0},
        {"", 0},
        {"  ( ) + ", 0},
        {"2*pi", 2},
        {"min(x, 1) ^ 0.5", 4},
        {"gain > 0.5 and not muted", 5},
        {"dsp.gain*$scale$", 2},
        // A literal is one term whatever it holds, escapes and all.
        {"'a + b, (c)' + x", 2},
        {"'it\\'s' + 1", 2},
        {"#2020-01-01 10:00# > d", 2},
        {"'never closed + a + b", 1},
    };
    for (const SCase& c : cases)
    {
        // Null is one of the cases, so the trace gets a placeholder text instead of the null
        // pointer.
        SCOPED_TRACE(c.formula != nullptr ? c.formula : "(null)");
        EXPECT_EQ(c.terms, CountFormulaTerms(c.formula));
    }
    // One leading name plus 99999 links, giving the hundred thousand terms checked below.
    std::string sum("a");
    for (int i = 1; i < 100000; ++i)
        sum += "+a";
    EXPECT_EQ(100000u, CountFormulaTerms(sum.c_str()));
}
