#include "foundation/core/CharStringTokenizer.h"

namespace Tavrel {
namespace Core {

CCharStringTokenizer::CCharStringTokenizer(const CCharString& source, char separator)
    : m_source(source), m_separator(separator)
{
}

void CCharStringTokenizer::GoEnd()
{
    Clear(false);
    m_direction = 0;
    m_atEnd = true;
    m_position = m_source.GetLength() + 1;
}

void CCharStringTokenizer::TakeToken(int before, int after)
{
    const int length = m_source.GetLength();
    const int begin = before + 1;
    const int end = after < length ? after : length;
    if (end > begin)
        SetText(m_source.GetString() + begin, end - begin, false);
    else
        Clear(false);
}

void CCharStringTokenizer::GoFirst()
{
    if (m_source.GetLength() == 0)
    {
        GoEnd();
        return;
    }
    m_direction = 1;
    m_atEnd = false;
    if (m_source.GetString()[0] == m_separator)
    {
        Clear(false);
        m_position = 0;
        return;
    }
    m_position = -1;
    GoNext();
}

void CCharStringTokenizer::GoNext()
{
    if (m_direction == -1)
    {
        // Coming from a backward walk we stand before the current token:
        // step over it first.
        m_direction = 1;
        GoNext();
    }
    const int length = m_source.GetLength();
    if (m_position >= length)
    {
        GoEnd();
        return;
    }
    const char* text = m_source.GetString();
    int next = m_position + 1;
    while (next < length && text[next] != m_separator)
        ++next;
    TakeToken(m_position, next);
    m_position = next;
    m_direction = 1;
    m_atEnd = false;
}

void CCharStringTokenizer::GoLast()
{
    if (m_source.GetLength() == 0)
    {
        GoEnd();
        return;
    }
    m_direction = -1;
    m_atEnd = false;
    m_position = m_source.GetLength();
    GoPrevious();
}

void CCharStringTokenizer::GoPrevious()
{
    if (m_direction == 1)
    {
        m_direction = -1;
        GoPrevious();
    }
    if (m_position < 0)
    {
        GoEnd();
        return;
    }
    const int length = m_source.GetLength();
    const char* text = m_source.GetString();
    int previous = m_position - 1;
    if (previous > length - 1)
        previous = length - 1;
    while (previous >= 0 && text[previous] != m_separator)
        --previous;
    TakeToken(previous, m_position);
    m_position = previous;
    m_direction = -1;
    m_atEnd = false;
}

} // namespace Core
} // namespace Tavrel
