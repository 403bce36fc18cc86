/*
 * Tests a group of check boxes that limits how many may be checked, as its owner dialog sees it.
 * The fixture builds a dialog around one group. The tests then change it by calls or by real mouse
 * and keyboard input, read the entries from the child windows of its panel, and compare reported
 * values, enabled state and the number of change events. A table drives the SetChecked cases,
 * while layout, refilling, clearing, tooltips and user input have tests of their own. Entries are
 * read again after a clearing or refilling, since that replaces the windows.
 */
#include "WxTestSupport.h"
#include "wxCheckRadioBox.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

const wxWindowID groupId = 6009;

// Six presets and three custom entries; captions differ from keys so that a report of the
// caption instead of the key shows.
const wxString resKeys[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon",
                            "Zeta",  "OwnA", "OwnB",  "OwnC"};
// The last three belong to custom entries. Looking one of them up as a key must fail, because
// captions do not identify an entry.
const wxString resCaptions[] = {"First", "Second", "Third", "Fourth", "Fifth",
                                "Sixth", "c7",     "c8",    "c9"};
const unsigned resCount = 9;
// The custom entries are the last ones of the nine, at indexes 6 to 8.
const unsigned resCustom = 3;

// The owner: counts the change events of its group, and any check-box event that gets past it.
class GroupDialog : public wxDialog
{
public:
    GroupDialog(const wxString* keys, const wxString* captions, unsigned n, unsigned c)
        : wxDialog(nullptr, wxID_ANY, "Group")
    {
        // The group is a child window of the dialog and is destroyed with it, so nothing here
        // deletes it.
        group = new wxCheckRadioBox(this, groupId, "In-game resolutions", keys, captions, n, c);
        auto groupSizer = new wxStaticBoxSizer(group, wxHORIZONTAL);
        groupSizer->Add(group->m_panel, 1, wxEXPAND);
        auto mainSizer = new wxBoxSizer(wxVERTICAL);
        mainSizer->Add(groupSizer, 1, wxEXPAND | wxALL, 8);
        SetSizer(mainSizer);
        relayout();
    }

    // The group leaves the layout to its owner after Populate and ClearItems.
    void relayout()
    {
        Fit();
        Layout();
    }

    wxCheckRadioBox* group;
    int changes = 0;
    // Stays 0 as long as the group keeps the events of its check boxes to itself.
    int checkBoxEventsSeen = 0;
    int lastChangeId = wxID_NONE;
    wxObject* lastChangeObject = nullptr;

private:
    void onGroupChanged(wxCommandEvent& event)
    {
        ++changes;
        lastChangeId = event.GetId();
        lastChangeObject = event.GetEventObject();
    }
    void onCheckBox(wxCommandEvent&) { ++checkBoxEventsSeen; }

    wxDECLARE_EVENT_TABLE();
};

// The group reports a change as a radio-box event under its own id. Command events travel up
// through the parents, so the catch-all check-box entry notices any that the group lets through.
wxBEGIN_EVENT_TABLE(GroupDialog, wxDialog)
    EVT_RADIOBOX(groupId, GroupDialog::onGroupChanged)
    EVT_CHECKBOX(wxID_ANY, GroupDialog::onCheckBox)
wxEND_EVENT_TABLE()

// The group's windows as its inner panel holds them: one grid cell per entry (a check box, or a
// sub-panel with a check box and a field), in entry order.
struct Entries
{
    std::vector<wxWindow*> cells;
    std::vector<wxCheckBox*> boxes;
    // Only custom entries have a field, so this vector is aligned with the end of the boxes: with
    // nine boxes and three fields, fields[0] belongs to boxes[6].
    std::vector<wxTextCtrl*> fields;
};

// Tells the two kinds of entry apart by window type alone, so it works for any mix of presets and
// custom entries and yields empty vectors for an empty panel.
Entries entriesOf(const wxCheckRadioBox* group)
{
    Entries entries;
    for (wxWindow* cell : group->m_panel->GetChildren()) {
        entries.cells.push_back(cell);
        if (auto box = dynamic_cast<wxCheckBox*>(cell)) {
            entries.boxes.push_back(box);
            // A bare check box is a preset and has no parts to look into.
            continue;
        }
        for (wxWindow* part : cell->GetChildren()) {
            if (auto box = dynamic_cast<wxCheckBox*>(part))
                entries.boxes.push_back(box);
            else if (auto field = dynamic_cast<wxTextCtrl*>(part))
                entries.fields.push_back(field);
        }
    }
    return entries;
}

std::vector<wxString> checkedOf(const wxCheckRadioBox* group, int capacity = 20)
{
    std::vector<wxString> values(capacity);
    // The count goes in as the capacity and comes back as the number of values stored, to which
    // the vector is then cut. The default of 20 is more than the largest group here, which has 15
    // entries.
    int count = capacity;
    group->GetChecked(values.data(), &count);
    values.resize(count);
    return values;
}

std::vector<wxString> textsOf(const std::vector<wxTextCtrl*>& fields)
{
    std::vector<wxString> texts;
    for (wxTextCtrl* field : fields)
        texts.push_back(field->GetValue());
    return texts;
}

// Every check box and field is enabled unless it belongs to an unchecked entry while the
// unchecked entries are meant to be disabled.
void expectEnabling(const Entries& entries, bool uncheckedDisabled)
{
    // Nine boxes and three fields give 6 presets, so box 7 is paired with field 7 - 6 = 1.
    const size_t presets = entries.boxes.size() - entries.fields.size();
    for (size_t i = 0; i < entries.boxes.size(); ++i) {
        // A checked entry stays usable even at the limit, or the user could not uncheck it.
        const bool usable = entries.boxes[i]->IsChecked() || !uncheckedDisabled;
        EXPECT_EQ(entries.boxes[i]->IsEnabled(), usable) << "check box " << i;
        if (i >= presets) {
            EXPECT_EQ(entries.fields[i - presets]->IsEnabled(), usable) << "field of entry " << i;
        }
    }
}

// Row and column of each window, from the ranks of the distinct positions.
std::vector<std::pair<int, int>> gridPlaces(const std::vector<wxWindow*>& cells)
{
    // The maps sort the distinct coordinates, so a rank is the number of smaller ones: cells at y
    // 5, 40 and 75 get rows 0, 1 and 2 whatever the gaps. Cells of one row must share the same y,
    // so the dialog has to be laid out before.
    std::map<int, int> rows, columns;
    for (wxWindow* cell : cells) {
        rows[cell->GetPosition().y] = 0;
        columns[cell->GetPosition().x] = 0;
    }
    int rank = 0;
    for (auto& row : rows)
        row.second = rank++;
    rank = 0;
    for (auto& column : columns)
        column.second = rank++;
    std::vector<std::pair<int, int>> places;
    for (wxWindow* cell : cells)
        places.emplace_back(rows[cell->GetPosition().y], columns[cell->GetPosition().x]);
    return places;
}

std::vector<std::pair<int, int>> rowByRow(size_t cellCount)
{
    std::vector<std::pair<int, int>> places;
    // With three columns, cell 4 belongs in row 4 / 3 = 1 and column 4 % 3 = 1.
    for (size_t i = 0; i < cellCount; ++i)
        places.emplace_back(int(i / 3), int(i % 3));
    return places;
}

class CheckRadioBoxTest : public testing::Test
{
protected:
    // Must run before any other helper of the fixture, which all use the dialog or the group.
    void build(const wxString* keys, const wxString* captions, unsigned n, unsigned c)
    {
        dialog = new GroupDialog(keys, captions, n, c);
        group = dialog->group;
    }
    void buildResolutions() { build(resKeys, resCaptions, resCount, resCustom); }

    void setChecked(int limit, const std::vector<wxString>& values)
    {
        group->SetChecked(limit, values.data(), int(values.size()));
    }

    void showForTheUser()
    {
        dialog->Centre();
        dialog->Show();
        ASSERT_TRUE(yieldUntil([&] { return dialog->IsShownOnScreen(); }));
    }

    // Clicks the window's middle like a user and waits for the group's change event.
    void click(wxWindow* window)
    {
        // Counting before the click makes the wait look for a new event and not be satisfied by an
        // earlier one. The window must belong to an enabled check box; otherwise no change event
        // comes and the wait runs out.
        const int before = dialog->changes;
        const wxRect rect = window->GetScreenRect();
        wxUIActionSimulator user;
        user.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        user.MouseClick();
        ASSERT_TRUE(yieldUntil([&] { return dialog->changes > before; }))
            << "no change event for the click on " << window->GetLabel();
    }

    void TearDown() override
    {
        if (!dialog)
            return;
        // Destroy only schedules a top-level window for deletion. Waiting for it keeps this dialog
        // out of the next test; the wait compares the pointer and does not follow it.
        dialog->Destroy();
        yieldUntil([&] { return !wxTheApp->IsScheduledForDestruction(dialog); });
    }

    GroupDialog* dialog = nullptr;
    wxCheckRadioBox* group = nullptr;
};

struct SetCheckedCase
{
    const char* name;
    // The number of checked entries at which the unchecked ones become disabled. It does not cut
    // down the values passed in the same call.
    int limit;
    std::vector<wxString> values;
    // In entry order, not in the order of the values passed.
    std::vector<wxString> reported;
    // The texts of all three custom fields, including those that stay unchecked.
    std::vector<wxString> customTexts;
    bool uncheckedDisabled;
    // An earlier SetChecked, for the cases that start from a limited group.
    int earlierLimit = 0;
    // When empty, no earlier call is made and the limit before it is not used.
    std::vector<wxString> earlierValues = {};
};

// GoogleTest finds this function by its argument type and prints the name instead of the bytes of
// the object.
void PrintTo(const SetCheckedCase& test, std::ostream* out)
{
    *out << test.name;
}

class SetCheckedTest : public CheckRadioBoxTest, public testing::WithParamInterface<SetCheckedCase>
{
};

// A custom field starts out with its key as text, so this is what untouched fields show.
const std::vector<wxString> customKeys = {"OwnA", "OwnB", "OwnC"};

// A value that names an entry checks it, and the others go to custom entries that are still free.
// With "1024x768w32", "Gamma" and "320x200x8", Gamma is a preset, the other two take the first two
// custom fields and OwnC keeps its text. With u1 to u4 only three fields are free, so u4 is
// dropped. "Beta" and "BETA" name one entry, so one is checked, the limit of 2 is not reached and
// nothing is disabled.
const SetCheckedCase setCheckedCases[] = {
    {"KeysMatchIgnoringCaseAndTheStoredKeyIsReported",
     4,
     {"bETA", "ALPHA"},
     {"Alpha", "Beta"},
     customKeys,
     false},
    {"ValueEqualToACustomKeyChecksThatEntryAndKeepsItsText",
     4,
     {"ownb"},
     {"OwnB"},
     customKeys,
     false},
    {"UnmatchedValuesFillTheFreeCustomEntriesInOrder",
     4,
     {"1024x768w32", "Gamma", "320x200x8"},
     {"Gamma", "1024x768w32", "320x200x8"},
     {"1024x768w32", "320x200x8", "OwnC"},
     false},
    {"CustomEntryCheckedByItsKeyIsNotFilledAgain",
     9,
     {"OwnA", "640x480x16"},
     {"OwnA", "640x480x16"},
     {"OwnA", "640x480x16", "OwnC"},
     false},
    {"ValuesLeftOverOnceEveryCustomEntryIsCheckedAreDropped",
     9,
     {"u1", "u2", "u3", "u4", "Zeta"},
     {"Zeta", "u1", "u2", "u3"},
     {"u1", "u2", "u3"},
     false},
    {"EntryNamedTwiceCountsOnce", 2, {"Beta", "BETA"}, {"Beta"}, customKeys, false},
    {"ReachingTheLimitDisablesTheUncheckedEntries",
     2,
     {"Alpha", "OwnC"},
     {"Alpha", "OwnC"},
     customKeys,
     true},
    {"MoreValuesThanTheLimitAreAllChecked",
     2,
     {"Delta", "Alpha", "x", "y"},
     {"Alpha", "Delta", "x", "y"},
     {"x", "y", "OwnC"},
     true},
    {"NoValuesUncheckWhatWasChecked", 2, {}, {}, customKeys, false, 2, {"Alpha", "Beta"}},
    {"FewerValuesThanTheLimitEnableWhatTheEarlierLimitDisabled",
     3,
     {"Gamma", "OwnC"},
     {"Gamma", "OwnC"},
     customKeys,
     false,
     1,
     {"Alpha"}},
    {"EntryCheckedWhileDisabledBecomesUsable",
     1,
     {"Beta"},
     {"Beta"},
     customKeys,
     true,
     1,
     {"Alpha"}},
};

TEST_P(SetCheckedTest, ChecksReportsAndLimits)
{
    const SetCheckedCase& test = GetParam();
    buildResolutions();
    if (!test.earlierValues.empty())
        setChecked(test.earlierLimit, test.earlierValues);

    setChecked(test.limit, test.values);

    const Entries entries = entriesOf(group);
    EXPECT_EQ(checkedOf(group), test.reported);
    EXPECT_EQ(textsOf(entries.fields), test.customTexts);
    expectEnabling(entries, test.uncheckedDisabled);
    // Changes made by a call send no event; the owner hears only of those the user makes.
    EXPECT_EQ(dialog->changes, 0);
}

INSTANTIATE_TEST_SUITE_P(CheckRadioBox, SetCheckedTest, testing::ValuesIn(setCheckedCases),
                         [](const testing::TestParamInfo<SetCheckedCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // consist of letters and digits.
                             return std::string(info.param.name);
                         });

TEST_F(CheckRadioBoxTest, IndexOfKeyCountsOverAllEntriesIgnoringCase)
{
    buildResolutions();
    EXPECT_EQ(group->IndexOfKey("alpha"), 0);
    // Six presets come first, so the second custom entry has index 6 + 1 = 7.
    EXPECT_EQ(group->IndexOfKey("OWNB"), 7);
    // The beginning of a key is not a match.
    EXPECT_EQ(group->IndexOfKey("Alph"), -1);
    EXPECT_EQ(group->IndexOfKey("c7"), -1);
}

TEST_F(CheckRadioBoxTest, GetCheckedStoresNoMoreThanTheCapacityAndLeavesTheRestOfTheArray)
{
    buildResolutions();
    setChecked(9, {"Alpha", "Gamma", "free"});

    // Three entries are checked, so capacities 0 and 2 cut the list short, 3 fits it exactly and 5
    // leaves room over.
    for (int capacity : {0, 2, 3, 5}) {
        SCOPED_TRACE(capacity);
        wxString values[5] = {"kept", "kept", "kept", "kept", "kept"};
        int count = capacity;
        group->GetChecked(values, &count);
        // A capacity of 2 stores min(2, 3) = 2 values, and elements 2 to 4 must still read "kept".
        const int stored = std::min(capacity, 3);
        EXPECT_EQ(count, stored);
        const wxString all[] = {"Alpha", "Gamma", "free"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(values[i], i < stored ? all[i] : wxString("kept")) << "element " << i;
    }
}

TEST_F(CheckRadioBoxTest, GroupWithoutEntriesHoldsOnlyAnEmptyPanelOfTheMinimumSize)
{
    build(nullptr, nullptr, 0, 0);

    ASSERT_EQ(group->GetChildren().size(), 1u);
    EXPECT_EQ(group->GetChildren().front(), group->m_panel);
    EXPECT_TRUE(group->m_panel->GetChildren().empty());
    const wxSize panelSize = group->m_panel->GetSize();
    // The sizers may stretch the panel beyond its minimum, so the sizes are compared as lower
    // bounds.
    EXPECT_GE(panelSize.x, 386);
    EXPECT_GE(panelSize.y, 64);
    // No key can match and no custom field is free, so both values are dropped.
    setChecked(4, {"Alpha", "free"});
    EXPECT_TRUE(checkedOf(group).empty());
}

TEST_F(CheckRadioBoxTest, NineEntriesFillThreeRowsOfThree)
{
    const wxString flags[] = {"-a", "-b", "-c", "-d", "-e", "-f", "-g", "-h", "-i"};
    build(flags, flags, 9, 0);

    const Entries entries = entriesOf(group);
    ASSERT_EQ(entries.cells.size(), 9u);
    EXPECT_EQ(gridPlaces(entries.cells), rowByRow(9));
}

TEST_F(CheckRadioBoxTest, FifteenEntriesPutTheThreeCustomEntriesInTheFifthRow)
{
    wxString keys[15];
    for (int i = 0; i < 15; ++i)
        keys[i] = wxString::Format("%dx%dx32", 100 + i, 80 + i);
    build(keys, keys, 15, 3);

    const Entries entries = entriesOf(group);
    ASSERT_EQ(entries.cells.size(), 15u);
    ASSERT_EQ(entries.boxes.size(), 15u);
    ASSERT_EQ(entries.fields.size(), 3u);
    EXPECT_EQ(gridPlaces(entries.cells), rowByRow(15));
    // The custom entries are 12 to 14, which is row 12 / 3 = 4 counted from 0. Their check boxes
    // stand in a sub-panel, so the parent is the cell and not the group's panel.
    for (int i = 12; i < 15; ++i) {
        EXPECT_EQ(entries.boxes[i]->GetParent(), entries.cells[i]);
        EXPECT_EQ(entries.boxes[i]->GetLabel(), "cust:");
        EXPECT_EQ(entries.fields[i - 12]->GetValue(), keys[i]);
    }
    for (wxCheckBox* box : entries.boxes) {
        EXPECT_EQ(box->GetId(), 6000);
        EXPECT_FALSE(box->IsChecked());
        EXPECT_TRUE(box->IsEnabled());
    }
}

// More custom entries than entries: every entry is a custom one.
TEST_F(CheckRadioBoxTest, MoreCustomEntriesThanEntriesMakeEveryEntryCustom)
{
    const wxString keys[] = {"640x480x16", "800x600w32"};
    build(keys, keys, 2, 5);

    const Entries entries = entriesOf(group);
    ASSERT_EQ(entries.boxes.size(), 2u);
    EXPECT_EQ(textsOf(entries.fields), (std::vector<wxString>{"640x480x16", "800x600w32"}));
    // The first value matches the second entry ignoring case, and the other takes the first entry,
    // which is still free. The report follows entry order and the stored spelling, so it comes out
    // reversed and in lower case.
    setChecked(2, {"800X600W32", "1024x768x32"});
    EXPECT_EQ(checkedOf(group), (std::vector<wxString>{"1024x768x32", "800x600w32"}));

    group->ClearItems();
    // A custom count above zero must not create entries when there are none in total.
    group->Populate(nullptr, nullptr, 0, 3);
    dialog->relayout();
    EXPECT_TRUE(group->m_panel->GetChildren().empty());
    EXPECT_TRUE(checkedOf(group).empty());
}

TEST_F(CheckRadioBoxTest, ClearItemsTwiceLeavesAnEmptyPanelWithoutSizerAndSendsNothing)
{
    buildResolutions();
    setChecked(4, {"Alpha", "free"});

    group->ClearItems();
    dialog->relayout();
    // The second call meets a group that has neither entries nor a sizer left.
    group->ClearItems();
    dialog->relayout();

    EXPECT_TRUE(group->m_panel->GetChildren().empty());
    EXPECT_EQ(group->m_panel->GetSizer(), nullptr);
    ASSERT_EQ(group->GetChildren().size(), 1u);
    EXPECT_TRUE(checkedOf(group).empty());
    EXPECT_EQ(group->IndexOfKey("Alpha"), -1);
    EXPECT_EQ(dialog->changes, 0);
}

TEST_F(CheckRadioBoxTest, PopulateAfterClearItemsBuildsFreshEntriesWithoutAnEvent)
{
    buildResolutions();
    setChecked(4, {"Alpha", "free"});
    group->ClearItems();
    group->Populate(resKeys, resCaptions, resCount, resCustom);
    dialog->relayout();

    const Entries entries = entriesOf(group);
    ASSERT_EQ(entries.boxes.size(), resCount);
    EXPECT_TRUE(checkedOf(group).empty());
    // The text "free" had replaced OwnA in the first custom field, and the refill must bring the
    // key back.
    EXPECT_EQ(textsOf(entries.fields), customKeys);
    expectEnabling(entries, false);
    EXPECT_EQ(dialog->changes, 0);
}

TEST_F(CheckRadioBoxTest, PopulateOnAGroupWithEntriesReplacesThem)
{
    buildResolutions();
    setChecked(4, {"Alpha", "free"});
    const wxString flags[] = {"-a", "-b", "-c", "-d"};
    // Nothing was cleared before, so Populate itself has to remove the nine old entries.
    group->Populate(flags, flags, 4, 0);
    dialog->relayout();

    const Entries entries = entriesOf(group);
    ASSERT_EQ(entries.cells.size(), 4u);
    EXPECT_TRUE(entries.fields.empty());
    EXPECT_EQ(entries.boxes[0]->GetLabel(), "-a");
    EXPECT_EQ(group->IndexOfKey("Alpha"), -1);
    EXPECT_TRUE(checkedOf(group).empty());
    EXPECT_EQ(gridPlaces(entries.cells), rowByRow(4));
    EXPECT_EQ(dialog->changes, 0);
}

TEST_F(CheckRadioBoxTest, DestroyingAClearedGroupDestroysItsPanel)
{
    buildResolutions();
    group->ClearItems();
    group->ClearItems();
    dialog->relayout();
    bool panelDestroyed = false;
    // The destroy event is the evidence, because the panel's pointer cannot be used once the
    // window is gone.
    group->m_panel->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        panelDestroyed = true;
        event.Skip();
    });

    dialog->Destroy();
    ASSERT_TRUE(yieldUntil([&] { return !wxTheApp->IsScheduledForDestruction(dialog); }));
    // Without this, TearDown would destroy the dialog a second time.
    dialog = nullptr;
    EXPECT_TRUE(panelDestroyed);
}

TEST_F(CheckRadioBoxTest, ToolTipsReachPresetAndCustomEntriesPresentAtTheCall)
{
    buildResolutions();
    group->SetToolTips("preset tip", "custom tip");

    const Entries entries = entriesOf(group);
    EXPECT_EQ(group->GetToolTipText(), "preset tip");
    EXPECT_EQ(group->m_panel->GetToolTipText(), "preset tip");
    // Entries 0 to 5 are presets and 6 to 8 are custom.
    for (size_t i = 0; i < entries.boxes.size(); ++i)
        EXPECT_EQ(entries.boxes[i]->GetToolTipText(), i < 6 ? "preset tip" : "custom tip") << i;
    for (wxTextCtrl* field : entries.fields)
        EXPECT_EQ(field->GetToolTipText(), "custom tip");
}

TEST_F(CheckRadioBoxTest, ToolTipsOnAnEmptyGroupReachOnlyTheBoxAndItsPanel)
{
    build(nullptr, nullptr, 0, 0);
    group->SetToolTips("preset tip", "custom tip");
    // Tips reach the entries present at the call and are not kept for those created later.
    group->Populate(resKeys, resCaptions, resCount, resCustom);
    dialog->relayout();

    EXPECT_EQ(group->GetToolTipText(), "preset tip");
    EXPECT_EQ(group->m_panel->GetToolTipText(), "preset tip");
    const Entries entries = entriesOf(group);
    for (wxWindow* cell : entries.cells)
        EXPECT_EQ(cell->GetToolTip(), nullptr);
    for (wxCheckBox* box : entries.boxes)
        EXPECT_EQ(box->GetToolTip(), nullptr);
    for (wxTextCtrl* field : entries.fields)
        EXPECT_EQ(field->GetToolTip(), nullptr);
}

// What the user does, with the real mouse and keyboard.

TEST_F(CheckRadioBoxTest, EachClickSendsExactlyOneChangeEventFromTheGroup)
{
    buildResolutions();
    showForTheUser();
    const Entries entries = entriesOf(group);

    click(entries.boxes[1]);
    // The click helper returns at the first event, so this pause gives a second one time to arrive
    // before the count is compared.
    yieldFor(100);
    EXPECT_EQ(dialog->changes, 1);
    EXPECT_EQ(dialog->lastChangeId, groupId);
    EXPECT_EQ(dialog->lastChangeObject, group);
    EXPECT_TRUE(entries.boxes[1]->IsChecked());
    // A new group allows one checked entry until its owner sets a limit.
    expectEnabling(entries, true);

    click(entries.boxes[1]);
    yieldFor(100);
    EXPECT_EQ(dialog->changes, 2);
    EXPECT_FALSE(entries.boxes[1]->IsChecked());
    // No entry is checked now, which is below the limit of one, so all are usable again.
    expectEnabling(entries, false);
    EXPECT_EQ(dialog->checkBoxEventsSeen, 0);
}

TEST_F(CheckRadioBoxTest, TheFourthCheckDisablesTheRestAndAnUncheckEnablesThemAgain)
{
    buildResolutions();
    // The empty list checks nothing and serves only to set the limit.
    setChecked(4, {});
    showForTheUser();
    const Entries entries = entriesOf(group);

    // Three checks stay one below the limit of four, with presets and custom entries counted
    // alike.
    for (int entry : {0, 7, 3}) {
        click(entries.boxes[entry]);
        expectEnabling(entries, false);
    }
    click(entries.boxes[8]);
    expectEnabling(entries, true);

    click(entries.boxes[7]);
    expectEnabling(entries, false);
    // Four checks and one uncheck make five events.
    EXPECT_EQ(dialog->changes, 5);
}

TEST_F(CheckRadioBoxTest, UncheckingAboveTheLimitEnablesNothingButTheEntryCanBeCheckedAgain)
{
    buildResolutions();
    setChecked(2, {"Alpha", "Beta", "Gamma"});
    showForTheUser();
    const Entries entries = entriesOf(group);

    // Three are checked under a limit of two. Unchecking Beta leaves two, which still reaches the
    // limit, so the others stay disabled. The box just clicked stays enabled, so that the user can
    // take the step back.
    click(entries.boxes[1]);
    EXPECT_TRUE(entries.boxes[1]->IsEnabled());
    EXPECT_FALSE(entries.boxes[3]->IsEnabled());
    EXPECT_FALSE(entries.fields[0]->IsEnabled());

    click(entries.boxes[1]);
    EXPECT_TRUE(entries.boxes[1]->IsChecked());
    expectEnabling(entries, true);

    click(entries.boxes[0]);
    EXPECT_TRUE(entries.boxes[0]->IsEnabled());
    EXPECT_FALSE(entries.boxes[3]->IsEnabled());
    // Alpha is already unchecked, so this leaves only Gamma. One is below the limit of two, and
    // now everything is enabled.
    click(entries.boxes[1]);
    expectEnabling(entries, false);
}

TEST_F(CheckRadioBoxTest, CheckedPresetsComeBeforeCustomTextsWhateverTheClickOrder)
{
    buildResolutions();
    setChecked(9, {});
    const Entries entries = entriesOf(group);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    entries.fields[0]->ChangeValue("640x480x32");
    entries.fields[2]->ChangeValue("");
    showForTheUser();

    for (int entry : {8, 5, 7, 0})
        click(entries.boxes[entry]);

    // Entries 8, 5, 7 and 0 were clicked, and the report gives them as 0, 5, 7 and 8. Entry 8 has
    // an empty text and is still reported, because being checked is what counts.
    EXPECT_EQ(checkedOf(group), (std::vector<wxString>{"Alpha", "Zeta", "OwnB", ""}));
}

TEST_F(CheckRadioBoxTest, TypingInACustomFieldSendsNothingAndGetCheckedReportsTheNewText)
{
    buildResolutions();
    setChecked(4, {});
    showForTheUser();
    const Entries entries = entriesOf(group);
    wxTextCtrl* field = entries.fields[0];

    wxUIActionSimulator user;
    const wxRect rect = field->GetScreenRect();
    user.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    user.MouseClick();
    ASSERT_TRUE(yieldUntil([&] { return field->HasFocus(); }));
    // The click may have put the insertion point inside the text, and the typed characters must
    // come after "OwnA".
    field->SetInsertionPointEnd();
    user.Text("x9");
    // The keystrokes arrive as events, so the text is complete only after the loop has run.
    ASSERT_TRUE(yieldUntil([&] { return field->GetValue() == "OwnAx9"; }));
    yieldFor(100);
    EXPECT_EQ(dialog->changes, 0);
    // The entry is not checked yet, so its new text is not reported; typing alone does not check
    // it.
    EXPECT_TRUE(checkedOf(group).empty());

    // Box 6 is the check box that belongs to the first custom field.
    click(entries.boxes[6]);
    EXPECT_EQ(checkedOf(group), std::vector<wxString>{"OwnAx9"});
    EXPECT_EQ(dialog->changes, 1);
}

} // namespace
