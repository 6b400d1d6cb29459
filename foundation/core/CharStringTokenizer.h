#pragma once

// CCharStringTokenizer: walks the tokens of a string split at a separator,
// forwards or backwards. n separators always give n + 1 tokens; empty tokens
// (before, between and after separators) are returned as empty strings. The
// tokenizer is itself the current token. The source is not owned: it must
// outlive the walk and stay unchanged during it.

#include "foundation/core/CharString.h"

namespace Tavrel {
namespace Core {

class CCharStringTokenizer : public CCharString
{
public:
    CCharStringTokenizer(const CCharString& source, char separator);
    CCharStringTokenizer(const CCharStringTokenizer&) = delete;
    CCharStringTokenizer& operator=(const CCharStringTokenizer&) = delete;

    void GoFirst();
    void GoNext();
    void GoLast();
    void GoPrevious();
    bool IsAtEnd() const { return m_atEnd; }
    const CCharString& GetToken() const { return *this; }

private:
    void GoEnd();
    // The token is the source text strictly between two separator positions.
    void TakeToken(int before, int after);

    const CCharString& m_source;
    char m_separator;
    int m_position = 0;
    int m_direction = 0; // 1 forwards, -1 backwards, 0 none
    bool m_atEnd = false;
};

} // namespace Core
} // namespace Tavrel
