/*
 * Checks a borderless frame that loads a picture file and stretches it over whatever area it draws
 * on, keeping the scaled bitmap for reuse. The fixture writes a tiny picture whose pixels all
 * differ, builds the frame on it and draws into a memory bitmap, so most tests need no visible
 * window. Comparing the kept bitmap before and after a draw tells whether the frame scaled again,
 * and the pixel colours tell which part of the picture landed where.
 */
#include "TempFolder.h"
#include "WxTestSupport.h"
#include "wxImageFrame.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/weakref.h>

namespace {

// A 4 x 3 picture whose twelve pixels all differ, so that every part of it can be found again.
wxColour pictureColour(int x, int y)
{
    // Red alone gives the column and green alone the row. With x up to 3 and y up to 2 the values
    // stay between 20 and 230, so nothing overflows and no pixel is black, the colour drawAt fills
    // with.
    return wxColour(20 + 70 * x, 30 + 90 * y, 200 - 15 * (x + 4 * y));
}

wxImage makePicture()
{
    wxImage picture(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const wxColour colour = pictureColour(x, y);
            picture.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
        }
    return picture;
}

// Makes scaledBitmap callable from the tests and takes over the constructors.
class ImageFrame : public wxImageFrame
{
public:
    using wxImageFrame::scaledBitmap;
    using wxImageFrame::wxImageFrame;
};

class ImageFrameTest : public testing::Test
{
protected:
    ImageFrameTest()
    {
        // Image handlers are shared by the whole process while the fixture is built for each test,
        // so they are registered only once.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        makePicture().SaveFile(m_folder.pathOf("picture.png"), wxBITMAP_TYPE_PNG);
        m_folder.write("broken.png", "not a picture");
    }

    ~ImageFrameTest() override
    {
        // Destroy only schedules the deletion of a frame. The weak reference turns null when it is
        // really gone, and events are run until then. Without a frame it is null from the start.
        wxWeakRef<wxWindow> alive(m_frame);
        if (m_frame)
            m_frame->Destroy();
        yieldUntil([&] { return !alive; });
    }

    // Only the latest frame is remembered for the destructor; a test that makes several must
    // destroy the earlier ones itself.
    ImageFrame* makeFrame(const std::string& file = "picture.png")
    {
        m_frame =
            new ImageFrame(nullptr, wxID_ANY, "picture", m_folder.pathOf(file), wxBITMAP_TYPE_PNG);
        return m_frame;
    }

    // Draws into a fresh bitmap of the size, filled with a colour the picture does not have.
    wxImage drawAt(const wxSize& size)
    {
        wxBitmap target(size);
        {
            // The inner block releases the bitmap from the DC, which must happen before its pixels
            // are read.
            wxMemoryDC dc(target);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            m_frame->drawImage(dc);
        }
        return target.ConvertToImage();
    }

    TempFolder m_folder;
    ImageFrame* m_frame = nullptr;
};

wxSize sizeOf(const wxBitmap& bitmap)
{
    // An invalid bitmap has no size to ask for, so it counts as 0 x 0.
    return bitmap.IsOk() ? bitmap.GetSize() : wxSize();
}

wxColour colourAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace

TEST_F(ImageFrameTest, IsABorderlessFrameWithoutCaptionOf480By360)
{
    ImageFrame* frame = makeFrame();
    EXPECT_EQ(frame->GetSize(), wxSize(480, 360));
    EXPECT_EQ(frame->GetClientSize(), wxSize(480, 360));
    EXPECT_FALSE(frame->HasFlag(wxCAPTION));
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(frame->HasFlag(wxSYSTEM_MENU));
    EXPECT_EQ(frame->GetBorder(), wxBORDER_NONE);
    EXPECT_FALSE(frame->IsShown());
}

TEST_F(ImageFrameTest, RescalesOncePerNewSizeAndNeverForAnUnchangedOne)
{
    ImageFrame* frame = makeFrame();
    EXPECT_FALSE(frame->scaledBitmap().IsOk());

    // The last size was used before but follows another one, so it must be scaled anew: only the
    // latest bitmap is kept.
    const wxSize sizes[] = {{40, 30}, {40, 30}, {41, 30}, {41, 30}, {41, 31}, {40, 30}};
    wxBitmap previous;
    for (const wxSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        const bool changed = size != sizeOf(previous);
        drawAt(size);
        const wxBitmap& scaled = frame->scaledBitmap();
        EXPECT_EQ(sizeOf(scaled), size);
        EXPECT_EQ(!scaled.IsSameAs(previous), changed);
        // Holding a reference keeps the old pixel data alive, so IsSameAs can't mistake a new
        // bitmap for it.
        previous = scaled;
    }
}

TEST_F(ImageFrameTest, StretchesTheWholePictureOverTheAreaWithoutSmoothing)
{
    makeFrame();
    // Whole multiples in each direction, where nearest-neighbour scaling is exact.
    for (const wxSize& size : {wxSize(4, 3), wxSize(8, 12), wxSize(16, 3), wxSize(4, 6)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        const wxImage shown = drawAt(size);
        // At 8 x 12, for example, point (5, 7) must show picture pixel (5 * 4 / 8, 7 * 3 / 12) =
        // (2, 1).
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                ASSERT_EQ(colourAt(shown, x, y), pictureColour(x * 4 / size.x, y * 3 / size.y))
                    << "at " << x << ", " << y;
    }
}

TEST_F(ImageFrameTest, AnEmptySizeDrawsNothingAndTheNextSizeScalesAgain)
{
    ImageFrame* frame = makeFrame();
    drawAt({40, 30});
    {
        // A memory DC without a bitmap has the size 0 x 0. Drawing on it drops the kept bitmap, so
        // the same 40 x 30 as before has to be scaled again.
        wxMemoryDC empty;
        ASSERT_EQ(empty.GetSize(), wxSize(0, 0));
        frame->drawImage(empty);
    }
    EXPECT_FALSE(frame->scaledBitmap().IsOk());

    const wxImage shown = drawAt({40, 30});
    EXPECT_EQ(sizeOf(frame->scaledBitmap()), wxSize(40, 30));
    EXPECT_EQ(colourAt(shown, 39, 29), pictureColour(3, 2));
}

TEST_F(ImageFrameTest, AMissingOrBrokenPictureDrawsNothingAndIsReportedByTheFramework)
{
    for (const char* file : {"missing.png", "broken.png"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        ImageFrame* frame = makeFrame(file);
        EXPECT_FALSE(log.text().empty());

        const wxImage shown = drawAt({40, 30});
        EXPECT_FALSE(frame->scaledBitmap().IsOk());
        EXPECT_EQ(colourAt(shown, 20, 15), *wxBLACK);
        frame->Destroy();
        // Cleared so that the fixture's destructor does not destroy the frame a second time.
        m_frame = nullptr;
    }
}

TEST_F(ImageFrameTest, PaintsAtTheClientSizeAndRescalesWhenTheWindowIsResized)
{
    ImageFrame* frame = makeFrame();
    frame->Show();
    ASSERT_TRUE(yieldUntil([&] { return sizeOf(frame->scaledBitmap()) == wxSize(480, 360); }));

    frame->SetClientSize(300, 200);
    ASSERT_TRUE(yieldUntil([&] { return sizeOf(frame->scaledBitmap()) == wxSize(300, 200); }));

    // A copy, so the comparison below still has the old bitmap if the frame replaces its own.
    // Repainting at an unchanged size must not do that.
    const wxBitmap scaled = frame->scaledBitmap();
    frame->Refresh();
    frame->Update();
    frame->redrawNow();
    yieldFor(100);
    EXPECT_TRUE(frame->scaledBitmap().IsSameAs(scaled));
}
