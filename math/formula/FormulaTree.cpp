#include "math/formula/FormulaTree.h"

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include <antlr3.h>

#include "FormulaLexer.h"
#include "FormulaParser.h"

namespace Tavrel {
namespace Math {

// The node kinds are the generated token codes.
static_assert(kFormulaParam == PARAM && kFormulaNegate == NEGATE && kFormulaString == STRING, "");
static_assert(kFormulaOr == OR && kFormulaAnd == AND && kFormulaEquals == EQUALS, "");
static_assert(kFormulaNotEquals == NOTEQUALS && kFormulaLowerThan == LTH, "");
static_assert(kFormulaLowerThanEqual == LTEQ && kFormulaGreaterThan == GT, "");
static_assert(kFormulaGreaterThanEqual == GTEQ && kFormulaPlus == PLUS && kFormulaMinus == MINUS, "");
static_assert(kFormulaMult == MULT && kFormulaDiv == DIV && kFormulaMod == MOD, "");
static_assert(kFormulaPow == POW && kFormulaNot == NOT && kFormulaInteger == INTEGER, "");
static_assert(kFormulaFloat == FLOAT && kFormulaDateTime == DATETIME, "");
static_assert(kFormulaBoolean == BOOLEAN && kFormulaIdent == IDENT, "");

static_assert(kMaxFormulaNesting == FORMULA_MAX_NESTING, "one nesting limit");

namespace {

// The closing character of the string ('...', escapes skipped) or date-time
// (#...#) that starts at `p`, as the lexer reads it; the terminating zero
// when the literal does not end.
const char* EndOfQuotedLiteral(const char* p)
{
    const char close = *p;
    for (++p; *p != 0 && *p != close; ++p)
    {
        if (close == '\'' && *p == '\\' && p[1] != 0)
            ++p;
    }
    return p;
}

bool IsTermCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '.';
}

// True when the parentheses of `formula` nest deeper than the parser would
// follow. The parser refuses such a formula too, but only after a recovery
// that takes time in proportion to the depth at every level; this scan
// refuses it at once. Parentheses inside strings and date-times do not count;
// it reads the text as the lexer does wherever the text is lexically valid,
// and a text that is not fails the parse anyway.
bool NestsTooDeeply(const char* formula)
{
    int depth = 1;
    for (const char* p = formula; *p != 0; ++p)
    {
        switch (*p)
        {
        case '(':
            if (++depth > kMaxFormulaNesting)
                return true;
            break;
        case ')':
            --depth;
            break;
        case '\'':
        case '#':
            p = EndOfQuotedLiteral(p);
            if (*p == 0)
                return false;
            break;
        default:
            break;
        }
    }
    return false;
}

// The runtime's default writes every recognition error to the standard error
// stream; a formula failure is the caller's to word. The error is still
// counted by the runtime's reportError before this is called.
void SilentRecognitionError(pANTLR3_BASE_RECOGNIZER, pANTLR3_UINT8*)
{
}

// True when the tree is deeper than `limit` (a single node is depth 1). With
// `chainsFlat`, every operator chain counts as one level over its operands,
// as the builders then make it. Iterative, so that the check itself cannot
// exhaust the stack.
bool IsDeeperThan(const CFormulaNode& root, int limit, bool chainsFlat)
{
    std::vector<std::pair<CFormulaNode, int>> pending;
    pending.emplace_back(root, 1);
    while (!pending.empty())
    {
        const CFormulaNode node = pending.back().first;
        const int depth = pending.back().second;
        pending.pop_back();
        if (depth > limit)
            return true;
        if (chainsFlat && StartsOperatorChain(node))
        {
            // The right operands down the chain, then its first operand.
            CFormulaNode link = node;
            for (; StartsOperatorChain(link); link = link.GetChild(0))
                pending.emplace_back(link.GetChild(1), depth + 1);
            pending.emplace_back(link.GetChild(1), depth + 1);
            pending.emplace_back(link.GetChild(0), depth + 1);
            continue;
        }
        const int count = node.GetChildCount();
        for (int i = 0; i < count; ++i)
        {
            const CFormulaNode child = node.GetChild(i);
            if (child.IsValid())
                pending.emplace_back(child, depth + 1);
        }
    }
    return false;
}

} // namespace

std::size_t CountFormulaTerms(const char* formula)
{
    std::size_t terms = 0;
    if (formula == nullptr)
        return terms;
    for (const char* p = formula; *p != 0; ++p)
    {
        if (*p == '\'' || *p == '#')
        {
            ++terms;
            p = EndOfQuotedLiteral(p);
            if (*p == 0)
                break;
        }
        else if (IsTermCharacter(*p) && (p == formula || !IsTermCharacter(p[-1])))
            ++terms;
    }
    return terms;
}

bool IsBinaryOperatorKind(int kind)
{
    return kind >= kFormulaOr && kind <= kFormulaPow;
}

bool StartsOperatorChain(const CFormulaNode& node)
{
    if (!IsBinaryOperatorKind(node.GetKind()) || node.GetChildCount() != 2)
        return false;
    const CFormulaNode left = node.GetChild(0);
    return IsBinaryOperatorKind(left.GetKind()) && left.GetChildCount() == 2;
}

int CFormulaNode::GetKind() const
{
    return m_tree != nullptr ? static_cast<int>(m_tree->getType(m_tree)) : 0;
}

const char* CFormulaNode::GetText() const
{
    if (m_tree == nullptr)
        return nullptr;
    pANTLR3_STRING text = m_tree->getText(m_tree);
    if (text == nullptr || text->chars == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(text->chars);
}

int CFormulaNode::GetChildCount() const
{
    return m_tree != nullptr ? static_cast<int>(m_tree->getChildCount(m_tree)) : 0;
}

CFormulaNode CFormulaNode::GetChild(int index) const
{
    if (m_tree == nullptr || index < 0 || index >= GetChildCount())
        return CFormulaNode();
    return CFormulaNode(
        static_cast<pANTLR3_BASE_TREE>(m_tree->getChild(m_tree, static_cast<ANTLR3_UINT32>(index))));
}

CFormulaParse::CFormulaParse(const char* formula)
{
    if (formula == nullptr)
        return;
    std::size_t length = std::strlen(formula);
    if (length > static_cast<std::size_t>(INT_MAX))
        return;
    if (NestsTooDeeply(formula))
    {
        m_status = kFormulaTooDeep;
        return;
    }

    // In place, 8-bit: every byte is one character; the name serves only
    // diagnostics.
    pANTLR3_UINT8 text = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(formula));
    m_input = antlr3StringStreamNew(text, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(length), text);
    if (m_input == nullptr)
        return;
    m_lexer = FormulaLexerNew(m_input);
    if (m_lexer == nullptr)
        return;
    m_lexer->pLexer->rec->displayRecognitionError = SilentRecognitionError;
    m_tokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(m_lexer));
    if (m_tokens == nullptr)
        return;
    m_parser = FormulaParserNew(m_tokens);
    if (m_parser == nullptr)
        return;
    m_parser->pParser->rec->displayRecognitionError = SilentRecognitionError;

    FormulaParser_formulaExpression_return result = m_parser->formulaExpression(m_parser);
    if (m_lexer->pLexer->rec->state->errorCount != 0 || m_parser->pParser->rec->state->errorCount != 0)
        return;
    if (result.tree == nullptr)
        return;
    const CFormulaNode root(result.tree);
    if (IsDeeperThan(root, kMaxFormulaTreeDepth, false))
    {
        if (IsDeeperThan(root, kMaxFormulaTreeDepth, true))
        {
            m_status = kFormulaTooDeep;
            return;
        }
        m_chainsFlat = true;
    }
    m_root = root;
    m_status = kFormulaParsed;
}

CFormulaParse::~CFormulaParse()
{
    Release();
}

void CFormulaParse::Release()
{
    m_root = CFormulaNode();
    if (m_parser != nullptr)
        m_parser->free(m_parser);
    m_parser = nullptr;
    if (m_tokens != nullptr)
        m_tokens->free(m_tokens);
    m_tokens = nullptr;
    if (m_lexer != nullptr)
        m_lexer->free(m_lexer);
    m_lexer = nullptr;
    if (m_input != nullptr)
        m_input->close(m_input);
    m_input = nullptr;
}

} // namespace Math
} // namespace Tavrel
