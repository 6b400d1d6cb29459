/*
 * Keeps the running total of the element budget and each item's share in it. Admits only compares
 * an estimate with what is left; the total itself moves through Take and Give, which the charges
 * call in pairs.
 */
#include "SkinEngine/model/CollectionItemBudget.h"

#include "SkinEngine/reader/ReaderLimits.h"

#include <string>

namespace Tavrel {
namespace AppEngine {

long CCollectionItemBudget::GetRemaining() const
{
    // Take does not check the limit, so the total can pass it; what is left then reads as zero,
    // not as a negative number.
    return m_used < kMaxElementStarts ? kMaxElementStarts - m_used : 0;
}

bool CCollectionItemBudget::Admits(const char* collection, int current, int count, long elementsPerItem,
                                   Core::IMessageLog* log) const
{
    const long perItem = elementsPerItem > 1 ? elementsPerItem : 1;
    // Widened before subtracting so that extreme counts cannot overflow an int. With 1000 left,
    // going from 10 to 60 items fits at 20 elements each (1000) but not at 30 (1500). Shrinking
    // always passes.
    const long long wanted = static_cast<long long>(count) - current;
    if (wanted <= 0 || wanted * perItem <= GetRemaining())
        return true;
    if (log != nullptr)
    {
        const std::string text = "Collection '" + std::string(collection != nullptr ? collection : "") + "': " +
                                 std::to_string(wanted) + " more items of " + std::to_string(perItem) +
                                 " elements each would pass the element budget of the skin (" +
                                 std::to_string(GetRemaining()) + " of " + std::to_string(kMaxElementStarts) +
                                 " left); the count stays " + std::to_string(current);
        log->Log(Core::IMessageLog::kError, text.c_str(), 0);
    }
    return false;
}

CCollectionItemCharges::~CCollectionItemCharges()
{
    for (long charge : m_charges)
        m_budget->Give(charge);
}

void CCollectionItemCharges::SetBudget(const std::shared_ptr<CCollectionItemBudget>& budget)
{
    if (budget == nullptr || budget == m_budget)
        return;
    for (long charge : m_charges)
    {
        m_budget->Give(charge);
        budget->Take(charge);
    }
    m_budget = budget;
}

void CCollectionItemCharges::Charge(int index, long elements)
{
    if (index < 0)
        return;
    if (static_cast<std::size_t>(index) >= m_charges.size())
        m_charges.resize(static_cast<std::size_t>(index) + 1, 0);
    long& charge = m_charges[static_cast<std::size_t>(index)];
    // The old charge goes back first, so recharging an item from 5 to 8 adds only 3.
    m_budget->Give(charge);
    charge = elements;
    m_budget->Take(charge);
}

void CCollectionItemCharges::Release(int index)
{
    // The slot stays at zero, so releasing twice returns nothing more.
    Charge(index, 0);
}

} // namespace AppEngine
} // namespace Tavrel
