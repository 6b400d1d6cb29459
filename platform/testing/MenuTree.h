#pragma once

// A recorder of the menus that tests track (pop-up buttons, context menus),
// with their sub-menus, that chooses in them by the titles on the way to an
// item. Header only, like the fixture.

#include "platform/appkit/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tavrel {
namespace Platform {
namespace Testing {

// While it lives, records every tracked menu as text, sub-menus included,
// and chooses in it by the titles on the way to an item (one queued answer
// per tracking; without one the menu is dismissed). Each line is the title,
// "-" for a separator, with " [x]" when ticked and " (off)" when disabled;
// a sub-menu's lines follow its item, indented by two spaces.
class CMenuTree : public NSMenu::ITracker
{
public:
    CMenuTree() { NSMenu::SetTracker(this); }
    ~CMenuTree() override { NSMenu::SetTracker(nullptr); }
    CMenuTree(const CMenuTree&) = delete;
    CMenuTree& operator=(const CMenuTree&) = delete;

    void Choose(std::vector<std::string> titles) { m_answers.push_back(std::move(titles)); }
    // The lines of each tracked menu, top level only or with every level.
    const std::vector<std::vector<std::string>>& GetShown() const { return m_shown; }
    const std::vector<std::vector<std::string>>& GetShownTree() const { return m_trees; }
    // The lines of the sub-menu under that title in the last tracked menu,
    // every level of it.
    std::vector<std::string> SubMenu(const std::string& title) const
    {
        return m_trees.empty() ? std::vector<std::string>() : SubTree(m_trees.back(), {title});
    }
    // The items directly in the sub-menu at the path of titles in the last
    // tracked menu (the menu's own for an empty path).
    std::vector<std::string> Items(const std::vector<std::string>& path = {}) const
    {
        return m_trees.empty() ? std::vector<std::string>() : TopLevel(SubTree(m_trees.back(), path));
    }

    // Every level of a menu, as the lines above.
    static std::vector<std::string> Describe(const NSMenu& menu)
    {
        std::vector<std::string> lines;
        Describe(menu, "", lines);
        return lines;
    }
    // The lines of the sub-menu at the path of titles (a title matches its
    // line with or without the marks); the whole tree for an empty path.
    static std::vector<std::string> SubTree(const std::vector<std::string>& tree,
                                            const std::vector<std::string>& path)
    {
        std::vector<std::string> lines = tree;
        for (const std::string& title : path)
        {
            std::vector<std::string> inner;
            bool inside = false;
            for (const std::string& line : lines)
            {
                if (inside && line.compare(0, 2, "  ") == 0)
                    inner.push_back(line.substr(2));
                else if (inside)
                    break;
                else if (line == title || line.compare(0, title.size() + 1, title + " ") == 0)
                    inside = true;
            }
            lines = inner;
        }
        return lines;
    }
    // The lines of the top level alone.
    static std::vector<std::string> TopLevel(const std::vector<std::string>& tree)
    {
        std::vector<std::string> lines;
        for (const std::string& line : tree)
            if (line.compare(0, 2, "  ") != 0)
                lines.push_back(line);
        return lines;
    }

private:
    NSMenuItem* ChooseItem(NSMenu* menu) override
    {
        std::vector<std::string> top;
        for (NSMenuItem* item : menu->GetItems())
            top.push_back(Line(*item));
        m_shown.push_back(top);
        std::vector<std::string> tree;
        Describe(*menu, "", tree);
        m_trees.push_back(tree);
        if (m_answers.empty())
            return nullptr;
        const std::vector<std::string> path = m_answers.front();
        m_answers.erase(m_answers.begin());
        NSMenuItem* chosen = nullptr;
        NSMenu* current = menu;
        for (const std::string& title : path)
        {
            chosen = nullptr;
            for (NSMenuItem* item : current != nullptr ? current->GetItems() : std::vector<NSMenuItem*>())
                if (title == item->GetTitle())
                {
                    chosen = item;
                    break;
                }
            EXPECT_NE(nullptr, chosen) << "no item " << title;
            if (chosen == nullptr)
                return nullptr;
            current = chosen->GetSubmenu();
        }
        return chosen;
    }
    static std::string Line(const NSMenuItem& item)
    {
        if (item.IsSeparator())
            return "-";
        std::string line = item.GetTitle();
        if (item.GetState() != 0)
            line += " [x]";
        if (!item.IsEnabledItem())
            line += " (off)";
        return line;
    }
    static void Describe(const NSMenu& menu, const std::string& indent, std::vector<std::string>& lines)
    {
        for (NSMenuItem* item : menu.GetItems())
        {
            lines.push_back(indent + Line(*item));
            if (item->GetSubmenu() != nullptr)
                Describe(*item->GetSubmenu(), indent + "  ", lines);
        }
    }

    std::vector<std::vector<std::string>> m_answers;
    std::vector<std::vector<std::string>> m_shown;
    std::vector<std::vector<std::string>> m_trees;
};

} // namespace Testing
} // namespace Platform
} // namespace Tavrel
