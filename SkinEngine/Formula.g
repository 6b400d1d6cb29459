// Formula language of skins: numbers, curves and surfaces written as infix
// expressions ('2*pi', 'min(x, 1) ^ 0.5', 'gain > 0.5 and not muted').
// The lexer and parser are generated at build time for the ANTLR 3 C runtime.
grammar Formula;

options {
    language = C;
    output = AST;
    ASTLabelType = pANTLR3_BASE_TREE;
    // Fixes the token codes (the kinds of the tree nodes) whatever order the
    // tool would pick: math/formula/FormulaTokens.tokens.
    tokenVocab = FormulaTokens;
}

tokens {
    PARAM;
    NEGATE;
}

@parser::header {
/* Deepest nesting of sub-expressions (parentheses and call arguments) that
   the parser follows: a deeper formula fails to parse instead of exhausting
   the stack of the recursive descent. */
/* Kept equal to kMaxFormulaNesting (math/formula/FormulaTree.h checks it). */
#define FORMULA_MAX_NESTING 100
}

@parser::context {
    /* Sub-expressions currently open; only ever grows after an error, which
       already fails the parse. */
    ANTLR3_UINT32 nesting;
}

@parser::apifuncs {
    ctx->nesting = 0;
}

formulaExpression
    : logicalExpression EOF!
    ;

// Every sub-expression (in parentheses or as a call argument) enters here, so
// this is where the nesting is counted and capped. Going too deep raises a
// recognition error like any syntax error, which fails the parse; the tool's
// validating predicates do not leave the rule in this target, hence the
// explicit exit.
logicalExpression
@init { CTX->nesting++; }
@after { CTX->nesting--; }
    : {
          if (CTX->nesting > FORMULA_MAX_NESTING)
          {
              CONSTRUCTEX();
              EXCEPTION->type = ANTLR3_FAILED_PREDICATE_EXCEPTION;
              EXCEPTION->message = (void *)"formula nested too deeply";
              EXCEPTION->ruleName = (void *)"logicalExpression";
              goto rulelogicalExpressionEx;
          }
      }
      andExpression (OR^ andExpression)*
    ;

andExpression
    : equalityExpression (AND^ equalityExpression)*
    ;

equalityExpression
    : relationalExpression ((EQUALS | NOTEQUALS)^ relationalExpression)*
    ;

relationalExpression
    : additiveExpression ((LTH | LTEQ | GT | GTEQ)^ additiveExpression)*
    ;

additiveExpression
    : multiplicativeExpression ((PLUS | MINUS)^ multiplicativeExpression)*
    ;

multiplicativeExpression
    : powerExpression ((MULT | DIV | MOD)^ powerExpression)*
    ;

powerExpression
    : unaryExpression (POW^ unaryExpression)*
    ;

unaryExpression
    : primaryExpression
    | NOT^ primaryExpression
    | MINUS primaryExpression -> ^(NEGATE primaryExpression)
    ;

primaryExpression
    : '('! logicalExpression ')'!
    | valueExpression
    ;

valueExpression
    : STRING
    | INTEGER
    | FLOAT
    | DATETIME
    | BOOLEAN
    | functionCall
    | parameterName
    ;

parameterName
    : IDENT -> ^(PARAM IDENT)
    ;

functionCall
    : IDENT^ '('! (logicalExpression (','! logicalExpression)*)? ')'!
    ;

// Lexer. Keywords are whole words only: 'order', 'or2' and 'true$' are
// identifiers, because the identifier rule matches the longer text.

// The punctuation keeps the names and codes the tool gives literals of the
// parser rules; with a fixed vocabulary it does not make their lexer rules.
T__31     : '(' ;
T__32     : ')' ;
T__33     : ',' ;

OR        : 'or' | '||' ;
AND       : 'and' | '&&' ;
EQUALS    : '=' | '==' ;
NOTEQUALS : '!=' | '<>' ;
LTH       : '<' ;
LTEQ      : '<=' ;
GT        : '>' ;
GTEQ      : '>=' ;
PLUS      : '+' ;
MINUS     : '-' ;
MULT      : '*' ;
DIV       : '/' ;
MOD       : '%' ;
POW       : '^' ;
NOT       : '!' | 'not' ;

// Kept exactly as written, apostrophes and escapes included.
STRING
    : '\'' (EscapeSequence | ' '..'&' | '('..'[' | ']'..'\u00FF')* '\''
    ;

INTEGER   : ('0'..'9')+ ;
FLOAT     : ('0'..'9')* '.' ('0'..'9')+ ;

DATETIME
    : '#' ('\u0000'..'"' | '$'..'\u00FF')* '#'
    ;

BOOLEAN   : 'true' | 'false' ;

IDENT
    : ('a'..'z' | 'A'..'Z' | '_' | '$') ('a'..'z' | 'A'..'Z' | '0'..'9' | '_' | '$' | '.')*
    ;

fragment EscapeSequence
    : '\\' ('\'' | '\\' | 'n' | 'r' | 't' | UnicodeEscape)
    ;

fragment UnicodeEscape
    : 'u' HexDigit HexDigit HexDigit HexDigit
    ;

fragment HexDigit
    : '0'..'9' | 'a'..'f' | 'A'..'F'
    ;

WS
    : (' ' | '\t' | '\n' | '\f' | '\r') { $channel = HIDDEN; }
    ;
