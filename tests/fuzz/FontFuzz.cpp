// Font bundles from arbitrary bytes: the input is a few drawing settings, a
// text, then one size of a font record as a bundle stores it (the size, the
// character set, the glyph table, the texture header and texels, the
// format), which the target wraps in a bundle's header, reference table and
// family. A font that loads is drawn at a point and into areas, prepared,
// measured and looked up by point and by index at the input's size and
// character spacing, each justification, wrapped and not, right to left and
// not; then it is the font of a label in a form, auto-sized and laid out at
// that size, and drawn.
//
// Input: drawing size (uint32), character spacing (float32), flags (one
// byte: justification index, wrap, right to left), text length (one byte,
// at most 48), the text, the font size record.
#include "FuzzLog.h"
#include "FuzzThemeWorld.h"
#include "TestControls.h"

#include "BundleWriter.h"
#include "core/MemoryStream.h"
#include "graphics/Font.h"
#include "scene/Bundle.h"
#include "ui/Label.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace gameplay;
using test::Released;
using test::TestForm;

namespace
{

const unsigned int SIZE = 64;
const size_t SETTINGS = 10;
const size_t MAX_TEXT = 48;

fuzz::ThemeWorld* world = nullptr;

template <class T>
T readValue(const uint8_t* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

const Font::Justify JUSTIFICATIONS[] = {Font::ALIGN_TOP_LEFT,     Font::ALIGN_VCENTER_HCENTER, Font::ALIGN_BOTTOM_RIGHT,
                                        Font::ALIGN_TOP_HCENTER,  Font::ALIGN_BOTTOM_LEFT,     Font::ALIGN_VCENTER_RIGHT,
                                        static_cast<Font::Justify>(0), static_cast<Font::Justify>(0x77)};

// Every area operation of the font on the text.
void layOut(Font* font, const std::string& text, unsigned int size, uint8_t flags)
{
    const Font::Justify justify = JUSTIFICATIONS[flags & 7];
    const bool wrap = (flags & 8) != 0;
    const bool rightToLeft = (flags & 16) != 0;
    const Rectangle areas[] = {Rectangle(0.0f, 0.0f, float(SIZE), float(SIZE)), Rectangle(3.5f, -10.0f, 20.0f, 30.0f)};
    const Rectangle clip(8.0f, 8.0f, 40.0f, 40.0f);
    const char* chars = text.c_str();
    unsigned int width = 0;
    unsigned int height = 0;
    font->measureText(chars, size, &width, &height);
    font->drawText(chars, 2, 30, Vector4::one(), size, rightToLeft);
    for (const Rectangle& area : areas)
    {
        Rectangle bounds;
        font->measureText(chars, area, size, &bounds, justify, wrap, false);
        font->measureText(chars, area, size, &bounds, justify, wrap, true);
        font->drawText(chars, area, Vector4::one(), size, justify, wrap, rightToLeft, (flags & 32) ? &clip : nullptr);
        Font::Text* prepared =
            font->createText(chars, area, Vector4::one(), size, justify, wrap, rightToLeft, (flags & 64) ? &clip : nullptr);
        font->drawText(prepared);
        delete prepared;
        Vector2 location;
        font->getIndexAtLocation(chars, area, size, Vector2(float(flags % 40), float(flags % 23)), &location, justify,
                                 wrap, rightToLeft);
        for (unsigned int index = 0; index <= text.size(); ++index)
            font->getLocationAtIndex(chars, area, size, &location, index, justify, wrap, rightToLeft);
    }
    font->finish();
}

// The font as a label's, in a form: auto-sized at size, laid out and drawn.
void label(Font* font, const std::string& text, unsigned int size, uint8_t flags)
{
    Released<TestForm> form(new TestForm());
    form->initialize("Form", world->theme->getStyle("Form"), nullptr);
    form->setBounds(Rectangle(0.0f, 0.0f, float(SIZE), float(SIZE)));
    Label* label = test::adopt(form.get(), Label::create("label", world->theme->getStyle("Label")));
    label->setFont(font);
    label->setFontSize(size);
    label->setTextAlignment(JUSTIFICATIONS[flags & 7]);
    label->setTextRightToLeft((flags & 16) != 0);
    label->setAutoSize((flags & 128) ? Control::AUTO_SIZE_BOTH : Control::AUTO_SIZE_WIDTH);
    label->setText(text.c_str());
    form->update(0.016f);
    for (int pass = 0; pass < 3 && form->updateLayout(Vector2::zero()); ++pass)
    {
    }
    form->draw(form.get(), form->getClip());
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceLog();
    world = new fuzz::ThemeWorld(SIZE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < SETTINGS)
        return 0;
    const unsigned int drawSize = readValue<uint32_t>(data);
    const float spacing = readValue<float>(data + 4);
    const uint8_t flags = data[8];
    const size_t textLength = std::min<size_t>(data[9] % (MAX_TEXT + 1), size - SETTINGS);
    const std::string text(reinterpret_cast<const char*>(data + SETTINGS), textLength);
    const size_t record = SETTINGS + textLength;

    BundleWriter writer;
    writer.beginObject("f", BundleWriter::FONT);
    writer.writeString("Fuzz");
    writer.writeUint(0);
    writer.writeUint(1);
    writer.writeBytes(data + record, size - record);
    const std::string bytes = writer.bytes();
    Bundle* bundle = Bundle::create(MemoryStream::create(bytes.data(), bytes.size()), "font.gpb");
    if (!bundle)
        return 0;
    Font* font = bundle->loadFont("f");
    bundle->release();
    if (!font)
        return 0;
    font->setCharacterSpacing(spacing);
    layOut(font, text, drawSize, flags);
    label(font, text, drawSize, flags);
    font->release();
    return 0;
}
