/*
 * Drives an AppKit text field through injected clicks and keys and checks what reaches the text
 * object behind it, and what comes back. Most tests build a text, put a box on it, create the box
 * in the fixture's content view and type. The button `other` takes the focus away, which ends an
 * edit. Expectations look at three places that have to agree: the text object, the native field
 * and the window's editor, which holds the selection during an edit. A logging text writes to the
 * fixture's log, so the order of captures and writes can be compared as a list.
 */
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "datamodel/capture/CapturedText.h"
#include "gui/TextEditBox.h"
#include "gui/macos/Button.h"
#include "gui/macos/tests/support/ControlsFixture.h"
#include "platform/appkit/Pasteboard.h"

using namespace Tavrel;
using namespace Tavrel::GUI;
using namespace Tavrel::GUI::Testing;
using Tavrel::Platform::Send;

namespace {

// A text object that logs what the field does to it.
class CLoggedText : public DataModel::CCaptureText
{
public:
    explicit CLoggedText(Log& log) : m_log(log) {}
    // Logs before it forwards, so the entry stands ahead of anything the base call sets off. The
    // value logged is the one the field handed over, whatever the base makes of it.
    void SetValue(const char* text) override
    {
        // Adding a null pointer to a std::string is undefined, so null gets a text of its own in
        // the log.
        m_log.push_back(std::string("set ") + (text != nullptr ? text : "(null)"));
        CCaptureText::SetValue(text);
    }
    void BeginCapture() override
    {
        m_log.push_back("begin");
        CCaptureText::BeginCapture();
    }
    void EndCapture() override
    {
        m_log.push_back("end");
        CCaptureText::EndCapture();
    }

private:
    Log& m_log;
};

class TextEditBoxTest : public CControlsTest
{
protected:
    // The base has to run first, because the button is created in the content view that the
    // fixture supplies.
    void SetUp() override
    {
        CControlsTest::SetUp();
        other.SetPosition(Core::C2DPoint(200, 100));
        ASSERT_TRUE(other.CreateInWidget(Content()));
    }

    NSTextField* Field(Widgets::CTextEditBoxBase& box) { return OSX::AsTextField(box.GetNativeHandle()); }
    // AppKit shares one field editor among the fields of a window, so this is tied to whichever
    // field is being edited and is meaningful only during an edit.
    NSTextView* Editor() { return NSTextView::ForWindow(NativeWindow()); }

    // Something else to give the focus to.
    Widgets::CButton other;
};

} // namespace

TEST_F(TextEditBoxTest, TypingWritesAtEachChangeOrOnlyAtTheEndAndMakesOneGesture)
{
    const struct
    {
        const char* name;
        bool changeOnType;
        std::function<void()> end;
        // With change on type, the end of the edit writes once more, so "set ab" appears twice:
        // once for the key b and once for the end. Without it, the end makes the only write.
        // Either way one begin and one end enclose the whole edit.
        Log expected;
    } cases[] = {
        {"change on type, focus leaves", true, [this] { other.SetFocus(true); },
         Log{"begin", "set a", "set ab", "set ab", "end"}},
        {"change on type, Return", true, [this] { injector->Key(u'\r'); },
         Log{"begin", "set a", "set ab", "set ab", "end"}},
        {"at the end only, Tab", false, [this] { injector->Key(u'\t'); },
         Log{"begin", "set ab", "end"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log belongs to the fixture and outlives a pass, so entries of the previous case have
        // to go first.
        log.clear();
        // Declared before the box, which keeps a pointer to it, so that the box is destroyed
        // first.
        CLoggedText text(log);
        Widgets::CTextEditBoxBase box(&text);
        box.SetChangeOnType(c.changeOnType);
        ASSERT_TRUE(box.CreateInWidget(Content()));
        Click(box);
        injector->Type(u"ab");
        c.end();
        EXPECT_EQ(log, c.expected);
        EXPECT_STREQ(text.GetValue(), "ab");
        EXPECT_FALSE(text.IsCaptured());
        // Moves the focus off the box before it is destroyed at the end of the pass. The log has
        // been compared by now, so nothing written here counts.
        other.SetFocus(true);
    }
}

TEST_F(TextEditBoxTest, WhenTheEditEndsTheFieldShowsTheTextTheObjectKept)
{
    // A number field that keeps its value within 1..16 and announces only
    // real changes: a typed value that clamps to what it already holds
    // changes nothing.
    class CClampedNumber : public DataModel::CCaptureText
    {
    public:
        void SetValue(const char* text) override
        {
            // atoi gives 0 for an empty or non-numeric text, which the next line raises to 1.
            const int typed = std::atoi(text != nullptr ? text : "");
            const std::string kept = std::to_string(typed < 1 ? 1 : (typed > 16 ? 16 : typed));
            if (kept != GetValue())
                CCaptureText::SetValue(kept.c_str());
        }
    };
    const struct
    {
        const char* held;
        const char* typed;
        // In the first case 0 clamps to the held 1, so the base SetValue is not called and no
        // change is announced. The field must still drop the typed 0 and show 1. With 3 held, 0
        // also becomes 1, but that is a real change.
        const char* shown;
    } cases[] = {{"1", "0", "1"}, {"16", "17", "16"}, {"3", "0", "1"}, {"1", "7", "7"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        CClampedNumber text;
        // The qualified call goes round the override, so the starting value is stored without
        // clamping or comparing.
        text.CCaptureText::SetValue(c.held);
        Widgets::CTextEditBoxBase box(&text);
        // Otherwise the first digit of 17 would be written as a value of its own before the second
        // arrives.
        box.SetChangeOnType(false);
        ASSERT_TRUE(box.CreateInWidget(Content()));
        box.SetFocus(true);
        ASSERT_TRUE(Field(box)->IsEditing());
        // Selects the whole held text so that typing replaces it: 17 over 16 gives 17, not a text
        // of four digits. The digits are ASCII, so the byte count is also the count of UTF-16
        // units.
        Editor()->SetSelectedRange(NSRange{0, std::strlen(c.held)});
        injector->Type(std::u16string(c.typed, c.typed + std::strlen(c.typed)));
        other.SetFocus(true);
        EXPECT_STREQ(text.GetValue(), c.shown);
        EXPECT_EQ(Field(box)->GetText(), c.shown);
    }
}

TEST_F(TextEditBoxTest, AVisitWithoutTypingWritesNothing)
{
    CLoggedText text(log);
    Widgets::CTextEditBoxBase box(&text);
    ASSERT_TRUE(box.CreateInWidget(Content()));
    Click(box);
    EXPECT_TRUE(box.HasFocus());
    // An arrow key goes to the editor and moves the insertion point but changes no text, so it
    // must not open a capture either.
    injector->Key(NSLeftArrowFunctionKey);
    other.SetFocus(true);
    EXPECT_FALSE(box.HasFocus());
    EXPECT_TRUE(log.empty());
}

TEST_F(TextEditBoxTest, AnEqualModelTextLeavesFieldAndSelectionAlone)
{
    DataModel::CCaptureText text("abc");
    Widgets::CTextEditBoxBase box(&text);
    ASSERT_TRUE(box.CreateInWidget(Content()));
    box.SetFocus(true);
    ASSERT_TRUE(Field(box)->IsEditing());
    // Selects just the b. Writing the field's text again would lose this selection, so finding it
    // unchanged shows that the field was left alone.
    Editor()->SetSelectedRange(NSRange{1, 1});

    text.SetValue("abc");
    EXPECT_EQ(Editor()->GetSelection().location, 1u);
    EXPECT_EQ(Editor()->GetSelection().length, 1u);

    // A different text does go into the field during an edit, and the insertion point lands behind
    // its last character, at 4.
    text.SetValue("abcd");
    EXPECT_EQ(Field(box)->GetText(), "abcd");
    EXPECT_EQ(Editor()->GetSelection().location, 4u);

    // Also without editing, and without a view.
    other.SetFocus(true);
    text.SetValue("xyz");
    EXPECT_EQ(Field(box)->GetText(), "xyz");
}

TEST_F(TextEditBoxTest, CommandKeysEditThroughTheGeneralPasteboardOnlyInTheFocusedField)
{
    DataModel::CCaptureText text("hello");
    Widgets::CTextEditBoxBase box(&text);
    ASSERT_TRUE(box.CreateInWidget(Content()));
    Click(box);
    // Starts from an empty selection, so that the length 0 below can't hide a selection left by
    // the click.
    Editor()->SetSelectedRange(NSRange{0, 0});

    // Command with Shift goes to the field: nothing is selected.
    injector->Key(u'a', NSCommandKeyMask | NSShiftKeyMask);
    EXPECT_EQ(Editor()->GetSelection().length, 0u);
    injector->Key(u'a', NSCommandKeyMask);
    EXPECT_EQ(Editor()->GetSelection().length, 5u);

    injector->Key(u'c', NSCommandKeyMask);
    {
        CAutoreleasePoolScope pool;
        NSData* data = NSPasteboard::GetGeneral()->DataForType(NSStringPboardType);
        ASSERT_NE(data, nullptr);
        // The length is passed along because the bytes of an NSData need not end in a zero.
        EXPECT_EQ(std::string(static_cast<const char*>(data->Bytes()), data->Length()), "hello");
    }

    // The text is still selected from Command-A, since copying leaves the selection alone, so the
    // cut empties the field.
    injector->Key(u'x', NSCommandKeyMask);
    EXPECT_STREQ(text.GetValue(), "");
    // The first paste fills the empty field and leaves the insertion point behind it; the second
    // adds to it there.
    injector->Key(u'v', NSCommandKeyMask);
    injector->Key(u'v', NSCommandKeyMask);
    EXPECT_STREQ(text.GetValue(), "hellohello");

    // A field without the focus takes none of them.
    other.SetFocus(true);
    // The change count rises with each new ownership of the pasteboard, so an equal count rules
    // out even a copy of identical text.
    const long count = NSPasteboard::GetGeneral()->ChangeCount();
    injector->Key(u'c', NSCommandKeyMask);
    EXPECT_EQ(NSPasteboard::GetGeneral()->ChangeCount(), count);
}

TEST_F(TextEditBoxTest, EachReturnKeyUpFiresTheEventOnce)
{
    DataModel::CCaptureText text("");
    Widgets::CTextEditBoxBase box(&text);
    ASSERT_TRUE(box.CreateInWidget(Content()));
    // Declared after the box, so it is destroyed while the provider's owner still exists.
    CWatch returns(box.GetReturnKeyEventProvider(), log, "return");
    Click(box);
    injector->KeyDown(u'\r');
    // The press alone is silent. The release below and the full Return stroke after it give the
    // two entries, and q adds none.
    EXPECT_TRUE(log.empty());
    injector->KeyUp(u'\r');
    injector->Key(u'\r');
    injector->Key(u'q');
    EXPECT_EQ(log, (Log{"return", "return"}));
}

TEST_F(TextEditBoxTest, PresentationIsKeptUntilCreationAndEqualColoursChangeNothing)
{
    DataModel::CCaptureText text("");
    Widgets::CTextEditBoxBase box(&text);
    EXPECT_EQ(box.GetSize(), Core::C2DSize(75, 23));
    EXPECT_TRUE(box.CanBecomeKeyView());
    ASSERT_NE(box.GetCursor(), nullptr);
    // There is no native field yet, so the box has to remember colour and border and apply them at
    // creation.
    box.SetTextColor(Graphics::CColor(255, 0, 0));
    box.SetBordered(false);
    ASSERT_TRUE(box.CreateInWidget(Content()));
    NSTextField* field = Field(box);
    ASSERT_NE(field->GetTextColor(), nullptr);
    EXPECT_FLOAT_EQ(field->GetTextColor()->GetRed(), 1.0f);
    EXPECT_FALSE(field->IsBordered());
    EXPECT_TRUE(field->IsScrollable());

    // Kept to compare pointers: the same object afterwards means that the equal colour was not set
    // again.
    NSColor* before = field->GetTextColor();
    box.SetTextColor(Graphics::CColor(255, 0, 0));
    EXPECT_EQ(field->GetTextColor(), before);
    box.SetTextColor(Graphics::CColor(0, 0, 255));
    EXPECT_NE(field->GetTextColor(), before);
}

TEST_F(TextEditBoxTest, TheBoxWithItsOwnTextStartsEmptyAndShowsAnEarlierTextAtCreation)
{
    Widgets::CTextEditBox box;
    ASSERT_NE(box.GetText().GetValue(), nullptr);
    EXPECT_STREQ(box.GetText().GetValue(), "");
    box.GetText().SetValue("early");
    ASSERT_TRUE(box.CreateInWidget(Content()));
    EXPECT_EQ(Field(box)->GetText(), "early");

    // Called without a click or SetFocus before it, so it has to start the edit itself.
    box.SelectAll();
    ASSERT_TRUE(Field(box)->IsEditing());
    EXPECT_EQ(Editor()->GetSelection().length, 5u);
    injector->Type(u"z");
    // The focus has not moved, so z arrived at the keystroke: this box writes on each change
    // without being told to.
    EXPECT_STREQ(box.GetText().GetValue(), "z");
}

TEST_F(TextEditBoxTest, AFieldDeletedWhileEditingLeavesNothingBehind)
{
    DataModel::CCaptureText text("");
    auto box = std::make_unique<Widgets::CTextEditBoxBase>(&text);
    ASSERT_TRUE(box->CreateInWidget(Content()));
    Click(*box);
    injector->Type(u"a");
    // Destroys the box in the middle of its edit while the text lives on. The next key must not
    // reach the text through a leftover editor.
    box.reset();
    injector->Type(u"b");
    EXPECT_STREQ(text.GetValue(), "a");
}
