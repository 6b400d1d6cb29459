#pragma once

#include "SkinEngine/ui/SkinUIElementFamily.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"

namespace Tavrel {
namespace AppEngine {

// The layout elements that are not plain group cells: tables and their
// rows, the framed box of nine images and the font files a skin brings.
class CLayoutElements : public CSkinUIElementFamily
{
public:
    explicit CLayoutElements(CSkinUIElementsHandler& handler) : CSkinUIElementFamily(handler) {}
    void RegisterElementHandlers() override;
    void ClearElementContext() override { m_tables.clear(); }

private:
    // The top of the table stack, else the record's table, else none.
    Layout::CTableLayoutCell* GetCurrentTable() const;
    bool OnTableBegin(const Attributes& attributes);
    bool OnTableEnd();
    bool OnTableRowBegin(const Attributes& attributes);
    bool OnTableRowEnd();
    bool OnImageGroupBoxBegin(const Attributes& attributes);
    bool OnLoadFont(const Attributes& attributes);

    std::deque<Layout::CTableLayoutCell*> m_tables;
};

} // namespace AppEngine
} // namespace Tavrel
