#pragma once

// The element budget of one model's collection items. Every item is built by
// playing recorded content, and every element its build starts counts
// against the reader's element budget (kMaxElementStarts) for as long as the
// item lives, together with the elements of the pass that read the model: a
// count read from a file, or set later through the published count, cannot
// make items without end. The item factories of a model and of its items'
// nested collections share one budget.
//
// One thread (the model's).

#include "SkinEngine/reader/SkinParser.h"
#include "foundation/core/MessageLog.h"

#include <memory>
#include <vector>

namespace Tavrel {
namespace AppEngine {

class CCollectionItemBudget
{
public:
    long GetUsed() const { return m_used; }
    long GetRemaining() const;

    // True when `count - current` more items of `elementsPerItem` elements
    // each (at least one) fit in what is left. Otherwise "Collection '" + id
    // + "': N more items of M elements each would pass the element budget of
    // the skin (R of 1000000 left); the count stays C" goes to the log (when
    // there is one) and the answer is false.
    bool Admits(const char* collection, int current, int count, long elementsPerItem,
                Core::IMessageLog* log) const;
    // An item build may start at most what is left.
    void LimitBuild(CSkinParser& parser) const { parser.SetElementStartsLimit(GetRemaining()); }
    // Counts elements (a pass's, a built item's) as used, or gives them back.
    void Take(long elements) { m_used += elements; }
    void Give(long elements) { m_used -= elements; }

private:
    long m_used = 0;
};

// The elements each item of one item factory took from a budget, given back
// when the item goes, and all of them when the factory goes.
class CCollectionItemCharges
{
public:
    // A budget of its own until SetBudget shares one.
    CCollectionItemCharges() : m_budget(std::make_shared<CCollectionItemBudget>()) {}
    CCollectionItemCharges(const CCollectionItemCharges&) = delete;
    CCollectionItemCharges& operator=(const CCollectionItemCharges&) = delete;
    ~CCollectionItemCharges();

    // What is charged moves over to the new budget.
    void SetBudget(const std::shared_ptr<CCollectionItemBudget>& budget);
    const std::shared_ptr<CCollectionItemBudget>& GetBudget() const { return m_budget; }

    // Replaces the charge of item `index`.
    void Charge(int index, long elements);
    void Release(int index);

private:
    std::shared_ptr<CCollectionItemBudget> m_budget;
    std::vector<long> m_charges;
};

} // namespace AppEngine
} // namespace Tavrel
