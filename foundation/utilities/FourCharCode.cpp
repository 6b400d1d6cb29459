#include "foundation/utilities/FourCharCode.h"

namespace Tavrel {
namespace CoreUtilities {

uint32_t IntToFourCharCode(int value)
{
    // Decimal digits written by hand: the same text in every process locale.
    char text[16];
    int length = 0;
    const bool negative = value < 0;
    // In 64 bits so that the most negative int has a magnitude.
    long long magnitude = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    char reversed[16];
    int digits = 0;
    do {
        reversed[digits++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        text[length++] = '-';
    while (digits > 0)
        text[length++] = reversed[--digits];

    char code[4] = {'0', '0', '0', '0'};
    const int take = length < 4 ? length : 4;
    for (int i = 0; i < take; ++i)
        code[4 - take + i] = text[length - take + i];

    return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

} // namespace CoreUtilities
} // namespace Tavrel
