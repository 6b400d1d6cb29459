#pragma once

// What the editor's menus hold: a copy of a native menu with its sub-menus,
// read by the titles on a path ("Presets", "000 - Factory Presets"), and a
// menu responder that keeps such a copy of every tracked menu and chooses an
// item by the titles on its path. An item reads as its title ("-" for a
// separator), with " [x]" when checked and " (off)" when disabled.

#include "platform/appkit/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tavrel {
namespace EditorTests {

class CMenuCopy
{
public:
    CMenuCopy() = default;
    explicit CMenuCopy(NSMenu* menu)
    {
        for (NSMenuItem* item : menu->GetItems())
        {
            std::string title = item->IsSeparator() ? "-" : item->GetTitle();
            m_titles.push_back(title);
            if (!item->IsSeparator() && item->GetState() != 0)
                title += " [x]";
            if (!item->IsSeparator() && !item->IsEnabledItem())
                title += " (off)";
            m_items.push_back(title);
            m_subMenus.push_back(item->GetSubmenu() != nullptr ? CMenuCopy(item->GetSubmenu()) : CMenuCopy());
        }
    }

    // The items of the sub-menu at the path of titles (of this menu for an
    // empty path), with their marks.
    std::vector<std::string> Items(const std::vector<std::string>& path = {}, std::size_t depth = 0) const
    {
        if (depth == path.size())
            return m_items;
        for (std::size_t i = 0; i < m_titles.size(); ++i)
            if (m_titles[i] == path[depth])
                return m_subMenus[i].Items(path, depth + 1);
        return {"(no item " + path[depth] + ")"};
    }

private:
    std::vector<std::string> m_titles;
    std::vector<std::string> m_items;
    std::vector<CMenuCopy> m_subMenus;
};

class CMenuTreeResponder : public NSMenu::ITracker
{
public:
    CMenuTreeResponder() { NSMenu::SetTracker(this); }
    ~CMenuTreeResponder() override { NSMenu::SetTracker(nullptr); }
    CMenuTreeResponder(const CMenuTreeResponder&) = delete;
    CMenuTreeResponder& operator=(const CMenuTreeResponder&) = delete;

    // The next tracking chooses the item at the path of titles; without a
    // path queued the menu is dismissed.
    void Choose(std::vector<std::string> path) { m_answers.push_back(std::move(path)); }

    // How many menus were tracked.
    std::size_t GetCount() const { return m_menus.size(); }
    // The last tracked menu's items at the path (see CMenuCopy::Items).
    std::vector<std::string> Shown(const std::vector<std::string>& path = {}) const
    {
        return m_menus.empty() ? std::vector<std::string>{"(no menu)"} : m_menus.back().Items(path);
    }

private:
    NSMenuItem* ChooseItem(NSMenu* menu) override
    {
        m_menus.emplace_back(menu);
        if (m_answers.empty())
            return nullptr;
        const std::vector<std::string> path = m_answers.front();
        m_answers.erase(m_answers.begin());
        NSMenuItem* chosen = nullptr;
        NSMenu* current = menu;
        for (const std::string& title : path)
        {
            chosen = nullptr;
            if (current != nullptr)
                for (NSMenuItem* item : current->GetItems())
                    if (!item->IsSeparator() && title == item->GetTitle())
                    {
                        chosen = item;
                        break;
                    }
            if (chosen == nullptr)
            {
                ADD_FAILURE() << "no menu item \"" << title << "\"";
                return nullptr;
            }
            current = chosen->GetSubmenu();
        }
        return chosen;
    }

    std::vector<std::vector<std::string>> m_answers;
    std::vector<CMenuCopy> m_menus;
};

} // namespace EditorTests
} // namespace Tavrel
