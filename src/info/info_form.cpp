/*
 * Builds the fixed-size codec dialog in code and answers its few actions. The constructor places
 * the controls at set pixel positions through small local helpers, gives the values placeholder
 * captions and ties the key and click handlers to the form. The global InfoFrm is set on
 * construction and cleared on destruction, and other code reaches the dialog through it. The link
 * label's caption doubles as the address that a click opens, so it must hold the address itself
 * and not a descriptive text.
 */
#include "info/info_form.h"

#include "platform/front/application.h"
#include "platform/system/shell.h"

namespace {

platform::Font dialogFont(bool bold = false)
{
    platform::Font f{"MS Sans Serif", -11};
    f.bold = bold;
    return f;
}

void place(platform::Control& c, int left, int top, int width = 0, int height = 0)
{
    c.setBounds({left, top, width, height});
}

void heading(platform::Label& l, int left, int top, const char* text)
{
    place(l, left, top);
    l.setFont(dialogFont(true));
    l.setCaption(text);
}

// A label whose text comes from data: "&" is shown as it is.
void filled(platform::Label& l, int left, int top, int width, int height)
{
    place(l, left, top, width, height);
    // The label keeps the size given here, so a long path or status cannot push over its
    // neighbours.
    l.setAutoSize(false);
    l.setShowAccelChar(false);
    l.setFont(dialogFont());
}

void plain(platform::Label& l, int left, int top, const char* text)
{
    place(l, left, top);
    l.setFont(dialogFont());
    l.setCaption(text);
}

} // namespace

TInfoFrm::~TInfoFrm()
{
    // Cleared only while it still points here: if a later form has taken over the pointer,
    // destroying this one must not lose that form.
    if (InfoFrm == this)
        InfoFrm = nullptr;
}

TInfoFrm::TInfoFrm()
{
    InfoFrm = this;
    setCaption("CODEC-information");
    setClientSize(653, 253);
    setBounds({0, 0, 653, 253});
    setBorderStyle(platform::BorderStyle::FixedDialog);
    setPlacement(platform::Placement::MainFormCenter);
    setFont(dialogFont());
    // Escape closes the dialog as its close box does.
    setKeyPreview(true);
    onKeyDown = [this](int key) {
        if (key == platform::keys::Escape)
            userClose();
    };

    FilLBL.setDock(platform::Dock::Top);
    filled(FilLBL, 0, 0, 653, 28);
    FilLBL.setAlign(platform::Align::Center);
    FilLBL.setVerticallyCentred(true);
    FilLBL.setCaption("_Filens namn_");

    place(Bevel1, 0, 32, 465, 9);
    Bevel1.setShape(platform::BevelShape::TopLine);
    heading(Label1, 8, 40, "Codec:");
    filled(CodecLBL, 40, 56, 417, 13);
    heading(Label2, 8, 80, "Status:");
    filled(CodecStatLBL, 37, 96, 420, 13);
    heading(Label3, 8, 120, "Installerad version:");
    filled(CodecVerLBL, 37, 136, 420, 13);
    heading(Label4, 8, 160, "Vart kan jag ladda ner denna codec?");

    place(CodecWWWLBL, 34, 176);
    // An address may contain "&", which must show literally. filled() is not used because it would
    // also fix the label's size.
    CodecWWWLBL.setShowAccelChar(false);
    platform::Font link = dialogFont();
    link.underline = true;
    link.colour = platform::colours::Blue;
    link.role = platform::ColourRole::Link;
    CodecWWWLBL.setFont(link);
    CodecWWWLBL.setCursor(platform::Cursor::HandPoint);
    CodecWWWLBL.setHint("Klicka för att gå till hemsidan");
    CodecWWWLBL.onClick = [this] { CodecWWWLBLClick(); };

    place(Bevel2, 0, 200, 465, 9);
    Bevel2.setShape(platform::BevelShape::BottomLine);
    place(OkBtn, 0, 216, 456, 33);
    OkBtn.setCaption("Okej!");
    // Enter presses this button, as Escape closes the dialog.
    OkBtn.setDefault(true);
    OkBtn.onClick = [this] { OkBtnClick(); };
    place(Bevel3, 460, 30, 6, 221);
    Bevel3.setShape(platform::BevelShape::RightLine);

    place(GroupBox1, 470, 30, 181, 221);
    GroupBox1.setCaption("AVI-info");
    // The values in one column, far enough right that the widest heading
    // ends a space before its value in the faces that stand in for the
    // dialog's.
    constexpr int valueLeft = 86;
    // Positions from here on are relative to GroupBox1, the parent of these labels: left 86 lies
    // near 470 + 86 = 556 on the form.
    plain(Label5, 10, 20, "Ljudströmmar:");
    plain(LjudStreams, valueLeft, 20, "X");
    plain(Label6, 10, 90, "Frames:");
    plain(AVIFrames, valueLeft, 90, "X");
    plain(Label7, 8, 48, "LjudCodec:");
    plain(LjudCodec, valueLeft, 48, "X");
}

void TInfoFrm::OkBtnClick()
{
    // Only hides the form; the object and InfoFrm stay valid, so the dialog can be shown again.
    hide();
}

void TInfoFrm::CodecWWWLBLClick()
{
    // An entry without a home page leaves the caption empty, and a click then does nothing.
    if (CodecWWWLBL.caption().empty())
        return;
    if (!platform::openWebAddress(CodecWWWLBL.caption()))
        platform::Application::messageBox("Det gick inte att starta webbläsaren", "Fel!");
}
