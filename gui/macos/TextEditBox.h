#pragma once

// The toolkit's single-line text field: a full widget over an NSTextField of
// a run-time subclass, bound to a text object that it does not own (the
// object must outlive the widget).
//
// The field shows the object's text and follows its changes: a change that
// leaves the field's text as it is touches nothing (the selection stays);
// another text replaces the field's. The user's edits go back into the
// object: with change on type (the default) at every change, and always at
// the end of editing; each edit that changes the text is one gesture of the
// object, begun at its first change and ended at its end, and a visit to
// the field without typing writes nothing. Command+X, C, V and A cut, copy,
// paste and select all in the focused field; other key equivalents are the
// NSTextField's. Every release of Return in the field fires the Return-key
// event.
//
// Before the view exists the colours, font, border and the text are kept
// and applied at creation. GUI thread only; the text object's changes must
// be announced on the GUI thread.

#include "datamodel/capture/CaptureObject.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "graphics/Font.h"
#include "gui/macos/NativeWidget.h"

namespace Tavrel {
namespace GUI {
namespace Widgets {

class CTextEditBoxBase : public CWidget
{
public:
    explicit CTextEditBoxBase(DataModel::TICaptureValue<char const*>* textObject);
    ~CTextEditBoxBase() override;

    DataModel::TICaptureValue<char const*>* GetTextObject() const { return m_textObject; }
    // Selects the whole text and starts editing.
    void SelectAll();
    void SetBordered(bool bordered);
    bool IsBordered() const { return m_bordered; }
    void SetChangeOnType(bool changeOnType) { m_changeOnType = changeOnType; }
    bool IsChangeOnType() const { return m_changeOnType; }
    void SetTextColor(const Graphics::CColor& color);
    void SetBackgroundColor(const Graphics::CColor& color);
    // Stored only: nothing on this platform shows it.
    void SetEditBackgroundColor(const Graphics::CColor& color);
    Graphics::CColor GetTextColor() const { return m_textColor; }
    Graphics::CColor GetBackgroundColor() const { return m_backgroundColor; }
    Graphics::CColor GetEditBackgroundColor() const { return m_editBackgroundColor; }
    // Keeps a clone of the font.
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont* GetFont() const { return m_font; }
    Core::IEventProvider& GetReturnKeyEventProvider() { return m_returnKeyEvent; }

    Class BuildViewClass(Class superclass, const char* fullName) override;
    bool CreateInWidget(IWidget& parent) override;
    // The redraw of the whole view, then the refresh from the text object.
    void Invalidate() override;
    using CWidget::Invalidate;
    void OnNativeEvent(Private::COSXNativeNSEvent& event) override;

    // The field's notifications and key equivalents (reached through the
    // view's binding).
    void OnBeginEditing(INativeEvent& event);
    void OnTextChanged(INativeEvent& event);
    void OnEndEditing(INativeEvent& event);
    bool OnKeyEquivalent(id view, SEL selector, NSEvent* event);

private:
    void RunRefresh() { Invalidate(); }
    void Refresh();
    // The field's text, null without a view.
    const char* GetFieldText() const;

    DataModel::TICaptureValue<char const*>* m_textObject;
    Core::TCommand<CTextEditBoxBase>* m_refreshCommand;
    bool m_refreshing = false;
    bool m_changeOnType = true;
    Core::CEventProvider m_returnKeyEvent;
    Graphics::CColor m_textColor;
    Graphics::CColor m_backgroundColor;
    Graphics::CColor m_editBackgroundColor;
    Graphics::IFont* m_font = nullptr;
    bool m_bordered = true;
    bool m_changed = false;
};

} // namespace Widgets
} // namespace GUI
} // namespace Tavrel
