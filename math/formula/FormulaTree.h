#pragma once

// The syntax tree of a formula, as the formula builders see it.
//
// CFormulaParse parses one formula text with the generated lexer and parser
// and keeps the objects of the parse alive; CFormulaNode is a light view of
// one node of its tree (kind, text, children), valid while the parse lives.
// The tree walk of the builders is plain C++ and never touches the parser
// generator's runtime.

#include <cstddef>

struct ANTLR3_BASE_TREE_struct;
struct ANTLR3_INPUT_STREAM_struct;
struct ANTLR3_COMMON_TOKEN_STREAM_struct;
struct FormulaLexer_Ctx_struct;
struct FormulaParser_Ctx_struct;

namespace Tavrel {
namespace Math {

// Kinds of the tree nodes: the token codes of the formula grammar.
enum EFormulaNodeKind
{
    kFormulaParam = 4,
    kFormulaNegate = 5,
    kFormulaString = 6,
    kFormulaOr = 7,
    kFormulaAnd = 8,
    kFormulaEquals = 9,
    kFormulaNotEquals = 10,
    kFormulaLowerThan = 11,
    kFormulaLowerThanEqual = 12,
    kFormulaGreaterThan = 13,
    kFormulaGreaterThanEqual = 14,
    kFormulaPlus = 15,
    kFormulaMinus = 16,
    kFormulaMult = 17,
    kFormulaDiv = 18,
    kFormulaMod = 19,
    kFormulaPow = 20,
    kFormulaNot = 21,
    kFormulaInteger = 22,
    kFormulaFloat = 23,
    kFormulaDateTime = 24,
    kFormulaBoolean = 25,
    kFormulaIdent = 26,
};

// Deepest syntax tree the builders nest as it is. The builders, the built
// function objects (evaluation, cloning, deletion) and the serialisers all
// recurse once per level of what they build.
//
// A tree deeper than this is built with its operator chains held flat: every
// left-grouped run of binary operators ('1+1+...+1', 'a*b-c/d+e') becomes
// one chain object (math/FunctionChains.h), which takes no stack for its
// length. Such a tree must then be within this depth when every such run
// counts as one level: what remains is nesting (parentheses, calls, prefix
// operators and the precedence levels), and a formula nested deeper than
// that fails to parse as too deep, instead of exhausting the stack.
const int kMaxFormulaTreeDepth = 256;

// Deepest nesting of sub-expressions the parser follows, the whole formula
// being level 1 and every parenthesis (grouping or call) one level more. The
// parser recurses about ten rules per level; a formula nested deeper fails.
const int kMaxFormulaNesting = 100;

// The outcome of a parse. A formula nested too deeply is not an invalid
// formula: callers that word the failure tell the two apart.
enum EFormulaParseStatus
{
    kFormulaParsed,
    kFormulaInvalid,
    kFormulaTooDeep,
};

// The terms of a formula text, read as the lexer reads it but without
// parsing: every name, number, string and date-time counts once ('2*pi'
// has 2, 'min(x, 1) ^ 0.5' has 4). What a parse costs follows this count;
// callers that take formulas from outside bound it before they build.
std::size_t CountFormulaTerms(const char* formula);

// True for the kinds of the binary operator nodes (OR to POW).
bool IsBinaryOperatorKind(int kind);

class CFormulaNode;

// True for a binary operator node whose left operand is one too: the top of
// an operator chain, which runs down the left operands for as long as they
// are binary operator nodes.
bool StartsOperatorChain(const CFormulaNode& node);

class CFormulaNode
{
public:
    CFormulaNode() = default;
    explicit CFormulaNode(ANTLR3_BASE_TREE_struct* tree) : m_tree(tree) {}

    bool IsValid() const { return m_tree != nullptr; }
    // The token code of the node (EFormulaNodeKind), 0 for an invalid node.
    int GetKind() const;
    // The node's text, or null when it has none. Valid while the parse lives.
    const char* GetText() const;
    int GetChildCount() const;
    // The child at `index` from 0; an invalid node when out of range.
    CFormulaNode GetChild(int index) const;

private:
    ANTLR3_BASE_TREE_struct* m_tree = nullptr;
};

// One parse of a formula text. The text is read in place: it must stay
// unchanged while the parse lives. The parse writes no message.
class CFormulaParse
{
public:
    // Parses `formula`; a null text is not parsed and fails.
    explicit CFormulaParse(const char* formula);
    // Releases parser, token stream, lexer and input, in that order.
    ~CFormulaParse();
    CFormulaParse(const CFormulaParse&) = delete;
    CFormulaParse& operator=(const CFormulaParse&) = delete;

    // True when lexer and parser reported no error and the formula is within
    // kMaxFormulaNesting and kMaxFormulaTreeDepth (its chains counted once).
    bool Succeeded() const { return m_root.IsValid(); }
    EFormulaParseStatus GetStatus() const { return m_status; }
    // The root of the tree; an invalid node when the parse failed.
    CFormulaNode GetRoot() const { return m_root; }
    // True when the tree is deeper than kMaxFormulaTreeDepth, so that the
    // builders hold its operator chains flat.
    bool HoldsChainsFlat() const { return m_chainsFlat; }

private:
    void Release();

    ANTLR3_INPUT_STREAM_struct* m_input = nullptr;
    FormulaLexer_Ctx_struct* m_lexer = nullptr;
    ANTLR3_COMMON_TOKEN_STREAM_struct* m_tokens = nullptr;
    FormulaParser_Ctx_struct* m_parser = nullptr;
    CFormulaNode m_root;
    EFormulaParseStatus m_status = kFormulaInvalid;
    bool m_chainsFlat = false;
};

} // namespace Math
} // namespace Tavrel
