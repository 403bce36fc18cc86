/*
 * Lets the user edit the game's configuration file in a modal dialog. The constructor builds the
 * controls, and each time the dialog is shown the file is read into a new config object and from
 * there into the controls. Edits stay in the controls until the close handler, on a Yes, copies
 * them into that object and saves it. The choice of screen mode links the resolution controls: a
 * change of mode rebuilds their lists and converts the chosen values. Tables that pair labels with
 * file values, or keys with controls, are matched by position, so their orders must stay in step.
 */
#include "GameSettings.h"

#include "ConfigFile.h"
#include "wxCheckRadioBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/valnum.h>

namespace {

const wxString configFileName = "quorvane.cfg";

// A title bar and a sizing border, but no system menu and no close box. wxBORDER_NONE would take
// the title bar away as well on GTK.
const long dialogStyle = wxCAPTION | wxRESIZE_BORDER;

// These three ids tie their controls to the event table below. The other controls have no handler
// there and are simply read when the settings are written.
const wxWindowID screenModeBoxId = 6019;
const wxWindowID saveButtonId = 6020;
const wxWindowID cancelButtonId = 6021;

// The values equal the positions in screenModeNames, because the radio box's selection is used
// directly as the mode and the other way round.
const int fullScreenMode = 0;
const int windowedMode = 1;
const int mixedMode = 2;

// Must match the length of both ingameRes tables, which are handed over as bare pointers with this
// count.
const int ingameResCount = 15;
const int ingameCustomCount = 3;
// Shared by the six menu, movies and failure tables, so each of them must hold at least this many
// entries.
const int frontendResCount = 5;
const int maxIngameChecked = 4;
// One more than may be checked, as the file may name one more than the group keeps.
const int maxIngameValues = 5;

// Indexed by the state of a check box: 0 is off, 1 is on. The first entry is also the default on
// reading.
const wxString onOffValues[] = {"OFF", "ON"};
// What the file holds. The names shown for them stand in the same order in the next table, and the
// selected position picks the value to write.
const wxString screenshotFormats[] = {"BMP", "HSI"};
const wxString screenshotFormatNames[] = {"Windows bitmap (BMP)", "HSI 'mhwanh' (RAW)"};
const wxString screenModeNames[] = {"Full screen", "Windowed mode", "Mixed modes"};
// Used for both the frequency and the volume, with the labels of the next table in the same order.
const wxString atmosLevels[] = {"LOW", "MEDIUM", "HIGH"};
const wxString atmosLevelNames[] = {"Low", "Medium", "High"};

// Runs parallel to languageNames: choosing "Deutsch", position 2, writes "GER". A new language
// needs an entry at the same position in both tables.
const wxString languageCodes[] = {"ENG", "FRE", "GER", "ITA", "SPA", "SWE", "POL", "DUT",
                                  "KOR", "CZE", "RUS", "JPN", "CHI", "CHT", "LAT"};
// Each language in its own script; wide literals keep them independent of the C locale.
const wxString languageNames[] = {L"English",      L"Français",     L"Deutsch",      L"Italiano",
                                  L"Español",      L"Svenska",      L"Polski",       L"Nederlands",
                                  L"한국어",       L"Česky",        L"Русский",      L"日本語",
                                  L"中文（简体）", L"中文（繁體）", L"sermo Latinus"};

// Picked by literal index throughout the dialog's construction, so a new tip belongs at the end;
// one put in the middle would shift the later tips to the wrong controls. Entry 0 is a filler that
// keeps the numbering from 1.
const wxString settingsTips[] = {
    "",
    "Select up to four resolutions. Original resolutions are 320x200 and 640x400; Select the "
    "native resolution of your monitor, or something with the same aspect ratio. Switch between "
    "selected resolutions by pressing Alt+R during the game.",
    "Here you can type your own resolution. Use \"WIDTHxHEIGHTxCOLOUR\" scheme. Replace last "
    "\"x\" with \"w\" for windowed mode. You can select max. 4 resolutions.",
    "Screen resolution at which movies (ie. intro) will be played. It is highly recommended to "
    "keep this the same as your ingame resolution.",
    "Screen resolution at which game menu is displayed. It is highly recommended to keep this the "
    "same as your ingame resolution.",
    "Resolution used in case of screen setup failure. If the game cannot enter one of the "
    "selected resolutions (ie. in-game resolution), it will try to fall back into this "
    "resolution. 1366x768w32 is recommended.",
    "Here you can select your language translation. This will affect the in-game messages, but "
    "also speeches during the game. Note that some campaigns may not support your language; in "
    "this case default one will be used.",
    "Enabling censorship will make only evil creatures to have blood, and will restrict death "
    "effect with exploding flesh. Originally, this was enabled in german language version.",
    "Increasing sensitivity will speed up the mouse in the game. This may also make the mouse "
    "less accurate, so be careful! Default value is 100; you can increase or decrease it at your "
    "will. Set it to 0 to disable the setting and use windows mouse speed instead.",
    "Captured screens can be saved in \"scrshots\" folder by pressing Shift+C during the game or "
    "inside menu. The HSI format isn't very popular nowadays, so you probably want to select "
    "BMP, as most graphics tools can open it.",
    "Select whether the game should run in full screen, or as a window. If you've chosen window, "
    "you may want to use the Alt.input run option and modify quorvane.cfg directly to configure "
    "your preferred windowed behavior.",
    "Write changes to \"quorvane.cfg\" file.",
    "Abandon changes and close the window.",
    "Resize the movies to fill the full screen. Edit quorvane.cfg directly for different resize "
    "methods.",
    "Enabling Atmospheric sounds will have the game play random background sound effects, like "
    "drips of water and screams of horror, to set the mood.",
    "Change the volume of the Atmospheric sounds effects.",
    "Change how often an Atmospheric sound effect is played.",
};

// Serves full screen and mixed mode alike. The windowed table below lists the same sizes in the
// same order, so a listed value converted to the other mode is again a listed one.
const wxString ingameResFull[] = {"640x400x32",   "640x480x32",   "1024x768x32",  "1280x800x32",
                                  "1280x1024x32", "1366x768x32",  "1440x900x32",  "1536x864x32",
                                  "1600x900x32",  "1600x1200x32", "1920x1080x32", "2560x1440x32",
                                  "3440x1440x32", "1680x1050x32", "1920x1200x32"};
const wxString ingameResWindowed[] = {
    "640x400w32",   "640x480w32",   "1024x768w32",  "1280x800w32",  "1280x1024w32",
    "1366x768w32",  "1440x900w32",  "1536x864w32",  "1600x900w32",  "1600x1200w32",
    "1920x1080w32", "2560x1440w32", "3440x1440w32", "1680x1050w32", "1920x1200w32"};
const wxString menuResFull[] = {"640x480x32", "1366x768x32", "1440x900x32", "1536x864x32",
                                "1920x1080x32"};
const wxString menuResWindowed[] = {"640x480w32", "1366x768w32", "1440x900w32", "1536x864w32",
                                    "1920x1080w32"};
const wxString moviesResFull[] = {"320x200x32", "640x480x32", "1366x768x32", "1536x864x32",
                                  "1920x1080x32"};
const wxString moviesResWindowed[] = {"320x200w32", "640x480w32", "1366x768w32", "1536x864w32",
                                      "1920x1080w32"};
const wxString failureResFull[] = {"640x480x32", "1366x768x32", "1440x900x32", "1536x864x32",
                                   "1920x1080x32"};
const wxString failureResWindowed[] = {"640x480w32", "1366x768w32", "1440x900w32", "1536x864w32",
                                       "1920x1080w32"};

// Three values in the order failure, movies, menu, as ReadResolutions assigns them.
const wxString defaultFrontendRes = "640x480x32 640x480x32 640x480x32";
// The first value repeats the default failure resolution, as WriteConfig also writes it.
// ReadResolutions drops it, so with both defaults just 1024x768x32 is passed on to be checked.
const wxString defaultIngameRes = "640x480x32 1024x768x32";
// As these are all white space, the tokenizer skips empty tokens, and several blanks between two
// values do no harm.
const wxString tokenDelimiters = " \t\r\n";
// In the order of the switches arrays in ReadConfig and WriteConfig; the three must change
// together.
const wxString switchKeys[] = {"CENSORSHIP", "RESIZE_MOVIES", "ATMOSPHERIC_SOUNDS"};

const wxString closeQuestion =
    "You've made changes to the configuration options. Do you want to store these changes?\nIf "
    "you answer Yes, the previous configuration file will be replaced with the new settings "
    "you've selected.";

// Rewrites the last separator of a resolution for full screen ('x') or windowed mode ('w');
// a value with fewer than two separators, and any value in mixed mode, stays as it is.
wxString convertToMode(wxString value, int mode)
{
    if (mode != fullScreenMode && mode != windowedMode)
        return value;
    // Two different positions prove that there are at least two separators. For windowed mode
    // "640x480x32" has them at 3 and 7 and becomes "640x480w32"; "640x480" finds 3 both times and
    // is left alone, as is an empty text.
    const size_t first = value.find_first_of("xwXW");
    const size_t last = value.find_last_of("xwXW");
    if (first != wxString::npos && first < last)
        value[last] = mode == windowedMode ? 'w' : 'x';
    return value;
}

// Blanks around a value are no part of it when it is compared or converted.
wxString trimmed(wxString value)
{
    // Trim changes the string it is called on, which here is the copy made by passing the value.
    return value.Trim(true).Trim(false);
}

// Turns a value from the file into a valid radio box selection. " ger " finds position 2 among the
// language codes; an unknown value selects position 0, and a later save then writes that first
// entry in its place.
int indexOrFirst(const wxString* table, int count, const wxString& value)
{
    const int index = findIndexNoCase(table, count, trimmed(value));
    return index < 0 ? 0 : index;
}

// The count is also given as the number of columns, which puts all the buttons in one row.
wxRadioBox* newRadioBox(wxWindow* parent, wxWindowID id, const wxString& label, int count,
                        const wxString* choices, const wxString& tip)
{
    auto box = new wxRadioBox(parent, id, label, wxDefaultPosition, wxDefaultSize, count, choices,
                              count, wxRA_SPECIFY_COLS);
    box->SetToolTip(tip);
    return box;
}

// The box starts unchecked; ReadConfig sets its real state when the dialog is shown.
wxCheckBox* newCheckBox(wxWindow* parent, const wxString& label, const wxString& tip)
{
    auto box = new wxCheckBox(parent, wxID_ANY, label);
    box->SetToolTip(tip);
    box->SetValue(false);
    return box;
}

} // namespace

// Save goes through the close handler and its question, while Cancel ends the dialog directly.
wxBEGIN_EVENT_TABLE(GameSettings, wxDialog)
    EVT_CLOSE(GameSettings::OnClose)
    EVT_SHOW(GameSettings::OnShow)
    EVT_RADIOBOX(screenModeBoxId, GameSettings::OnScreenMode)
    EVT_BUTTON(saveButtonId, GameSettings::OnSave)
    EVT_BUTTON(cancelButtonId, GameSettings::OnCancel)
wxEND_EVENT_TABLE()

int findIndexNoCase(const wxString* table, int count, const wxString& value)
{
    // The first match in the table wins. Blanks count here, so callers with text from the file
    // trim it first, as indexOrFirst does.
    for (int i = 0; i < count; ++i)
        if (value.CmpNoCase(table[i]) == 0)
            return i;
    // Also the result for a count of zero.
    return -1;
}

// Builds the controls from top to bottom, without reading the file. The order matters beyond the
// looks: AddFrontendPanel calls SetScreenMode, which already needs the in-game group.
GameSettings::GameSettings(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Settings editor", wxDefaultPosition, wxSize(530, 580),
               dialogStyle)
{
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    AddIngameGroup();
    AddFrontendPanel();

    m_screenModeBox =
        newRadioBox(this, screenModeBoxId, "Screen control", 3, screenModeNames, settingsTips[10]);
    m_mainSizer->Add(m_screenModeBox, 0, wxEXPAND);
    // Five columns spread the fifteen languages over three rows, where newRadioBox would make a
    // single long one.
    m_languageBox = new wxRadioBox(this, wxID_ANY, "Language", wxDefaultPosition, wxDefaultSize,
                                   WXSIZEOF(languageNames), languageNames, 5, wxRA_SPECIFY_COLS);
    m_languageBox->SetToolTip(settingsTips[6]);
    m_mainSizer->Add(m_languageBox, 0, wxEXPAND);

    AddOtherSettings();
    AddAtmosphericSounds();
    m_screenshotBox =
        newRadioBox(this, wxID_ANY, "Screenshots", 2, screenshotFormatNames, settingsTips[9]);
    m_mainSizer->Add(m_screenshotBox, 0, wxEXPAND);
    AddButtonRow();
    // From here on the dialog owns the sizer, and with it the nested ones.
    SetSizer(m_mainSizer);

    // Fitted through the sizer, as "Run &options" is: under a window manager that reports its
    // frame, the dialog's own Fit gives it the best size less that frame.
    if (wxDisplay(0u).GetGeometry().GetHeight() > 600)
        m_mainSizer->Fit(this);
    // Comes after the fit, which may change the size. On a first display no more than 600 pixels
    // high there is no fit, and the size asked for above stands.
    Centre(wxBOTH);
}

// Defined here, where the include of ConfigFile.h makes the type held by m_config complete.
GameSettings::~GameSettings() = default;

void GameSettings::AddIngameGroup()
{
    // Created without items; SetScreenMode fills it with the list for the mode.
    m_ingameResBox =
        new wxCheckRadioBox(this, wxID_ANY, "In-game resolutions", nullptr, nullptr, 0, 0);
    m_ingameResBox->SetToolTips(settingsTips[1], settingsTips[2]);
    m_ingameResSizer = new wxStaticBoxSizer(m_ingameResBox, wxHORIZONTAL);
    m_ingameResSizer->Add(m_ingameResBox->m_panel, 1, wxEXPAND);
    // The one entry of the main sizer with a proportion above zero, so this group takes up the
    // spare height.
    m_mainSizer->Add(m_ingameResSizer, 1, wxEXPAND);
}

void GameSettings::AddFrontendPanel()
{
    m_frontendPanel = new wxPanel(this);
    auto row = new wxBoxSizer(wxHORIZONTAL);
    m_menuResSizer = AddResolutionBox(row, "Menu resolution", settingsTips[4], wxVERTICAL);
    m_moviesResSizer = AddResolutionBox(row, "Movies resolution", settingsTips[3], wxHORIZONTAL);
    m_failureResSizer = AddResolutionBox(row, "Failure resolution", settingsTips[5], wxVERTICAL);
    // Creates the three combo boxes. The panel and the three sizers must exist by now. Mixed mode
    // brings the full screen lists and converts nothing; ReadResolutions later sets the mode that
    // fits the file.
    SetScreenMode(mixedMode);
    m_frontendPanel->SetSizer(row);
    m_mainSizer->Add(m_frontendPanel, 0, wxEXPAND);
}

// The row owns the new sizer. The caller keeps the pointer, because RebuildCombo exchanges the
// combo box inside it at each change of mode.
wxStaticBoxSizer* GameSettings::AddResolutionBox(wxSizer* row, const wxString& label,
                                                 const wxString& tip, int orientation)
{
    auto box = new wxStaticBox(m_frontendPanel, wxID_ANY, label);
    box->SetToolTip(tip);
    auto sizer = new wxStaticBoxSizer(box, orientation);
    row->Add(sizer, 1, wxALIGN_CENTER);
    return sizer;
}

void GameSettings::AddOtherSettings()
{
    auto box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Other settings"), wxVERTICAL);
    m_censorshipCheck =
        newCheckBox(this, "Censorship (limit amount of blood and flesh)", settingsTips[7]);
    // Vertical centring means nothing in a vertical sizer, and wx refuses the flag there.
    box->Add(m_censorshipCheck, 0);
    m_resizeMoviesCheck = newCheckBox(this, "Resize Movies (fit to screen)", settingsTips[13]);
    box->Add(m_resizeMoviesCheck, 0, wxEXPAND | wxALL);

    wxPanel* panel = new wxPanel(this);
    auto row = new wxBoxSizer(wxHORIZONTAL);
    auto label = new wxStaticText(panel, wxID_ANY, "Mouse sensitivity");
    label->SetToolTip(settingsTips[8]);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(16);
    // Bound to no variable: the text is set by ReadConfig and fetched by WriteConfig directly.
    wxIntegerValidator<long> validator(nullptr, wxNUM_VAL_THOUSANDS_SEPARATOR);
    validator.SetRange(-10000, 10000);
    m_sensitivityText =
        new wxTextCtrl(panel, wxID_ANY, "100", wxDefaultPosition, wxSize(64, -1), 0, validator);
    m_sensitivityText->SetToolTip(settingsTips[8]);
    row->Add(m_sensitivityText, 0, wxALIGN_CENTER_VERTICAL);
    panel->SetSizer(row);
    box->Add(panel, 1, wxEXPAND);

    box->SetMinSize(386, 64);
    m_mainSizer->Add(box, 0, wxEXPAND);
}

void GameSettings::AddAtmosphericSounds()
{
    auto box =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Atmospheric sounds"), wxHORIZONTAL);
    // Does not grey out the two boxes beside it; their levels are read and written whether the
    // sounds are on or off.
    m_atmosSoundsCheck = newCheckBox(this, "Enable", settingsTips[14]);
    box->Add(m_atmosSoundsCheck, 0, wxEXPAND);
    m_atmosFrequencyBox =
        newRadioBox(this, wxID_ANY, "Frequency", 3, atmosLevelNames, settingsTips[16]);
    box->Add(m_atmosFrequencyBox, 0, wxEXPAND);
    m_atmosVolumeBox = newRadioBox(this, wxID_ANY, "Volume", 3, atmosLevelNames, settingsTips[15]);
    box->Add(m_atmosVolumeBox, 0, wxEXPAND);
    box->SetMinSize(386, 64);
    m_mainSizer->Add(box, 0, wxEXPAND);
}

void GameSettings::AddButtonRow()
{
    wxPanel* panel = new wxPanel(this);
    auto row = new wxBoxSizer(wxHORIZONTAL);
    auto save = new wxButton(panel, saveButtonId, "&Save");
    save->SetToolTip(settingsTips[11]);
    auto cancel = new wxButton(panel, cancelButtonId, "&Cancel");
    cancel->SetToolTip(settingsTips[12]);
    // Three equal stretches, before, between and after the buttons, share the free width evenly.
    row->AddStretchSpacer(1);
    row->Add(save, 0, wxEXPAND);
    row->AddStretchSpacer(1);
    row->Add(cancel, 0, wxEXPAND);
    row->AddStretchSpacer(1);
    panel->SetSizer(row);
    m_mainSizer->Add(panel, 0, wxEXPAND);
}

void GameSettings::ReadConfig()
{
    // Destroys the old object before the new one is built; the assignment alone would build the
    // new one first.
    m_config.reset();
    m_config = std::make_unique<ConfigFile>(configFileName);
    const ConfigFile& config = *m_config;

    // No control shows the path. It waits in the member until WriteConfig writes it back.
    m_installPath = config.Read("INSTALL_PATH", "./");
    m_installType = config.Read("INSTALL_TYPE", "MAX");
    m_keyboard = config.Read("KEYBOARD", "101");
    m_languageBox->SetSelection(indexOrFirst(languageCodes, WXSIZEOF(languageCodes),
                                             config.Read("LANGUAGE", languageCodes[0])));
    m_screenshotBox->SetSelection(indexOrFirst(screenshotFormats, WXSIZEOF(screenshotFormats),
                                               config.Read("SCREENSHOT", screenshotFormats[0])));
    ReadResolutions();

    long sensitivity = 100;
    // The whole text must be a number: "12abc" gives 100. The reset is needed because ToLong may
    // store a partial result even when it returns false.
    if (!trimmed(config.Read("POINTER_SENSITIVITY", "100")).ToLong(&sensitivity))
        sensitivity = 100;
    m_sensitivityText->SetValue(wxString::Format("%ld", sensitivity));

    // Same order as switchKeys. "ON" in any case, with or without blanks around it, checks the
    // box; any other value clears it.
    wxCheckBox* const switches[] = {m_censorshipCheck, m_resizeMoviesCheck, m_atmosSoundsCheck};
    for (size_t i = 0; i < WXSIZEOF(switches); ++i)
        switches[i]->SetValue(
            trimmed(config.Read(switchKeys[i], onOffValues[0])).IsSameAs("ON", false));

    m_atmosFrequencyBox->SetSelection(indexOrFirst(atmosLevels, WXSIZEOF(atmosLevels),
                                                   config.Read("ATMOS_FREQUENCY", atmosLevels[0])));
    m_atmosVolumeBox->SetSelection(indexOrFirst(atmosLevels, WXSIZEOF(atmosLevels),
                                                config.Read("ATMOS_VOLUME", atmosLevels[0])));
}

// The three frontend values, then the in-game values other than the failure one; the screen mode
// follows from the kinds of all the values read.
void GameSettings::ReadResolutions()
{
    int windowedCount = 0;
    int fullScreenCount = 0;
    // Counts "640x480w32" as windowed and "640x480x32" as full screen.
    auto countToken = [&](const wxString& token) {
        ++(token.Contains('w') ? windowedCount : fullScreenCount);
    };

    // In the order of the values in the file, which differs from the order on screen.
    wxComboBox* const frontendCombos[] = {m_failureResCombo, m_moviesResCombo, m_menuResCombo};
    wxStringTokenizer tokens(m_config->Read("FRONTEND_RES", defaultFrontendRes), tokenDelimiters);
    // Values after the third still count towards the mode but are not shown. With fewer than
    // three, the remaining combo boxes keep the text they had.
    for (size_t i = 0; tokens.HasMoreTokens(); ++i) {
        const wxString token = tokens.GetNextToken();
        countToken(token);
        if (i < WXSIZEOF(frontendCombos))
            frontendCombos[i]->SetValue(token);
    }

    // Taken after the loop above, which has just put the file's failure resolution into this combo
    // box.
    const wxString failure = m_failureResCombo->GetValue();
    wxString kept[maxIngameValues];
    int keptCount = 0;
    tokens.SetString(m_config->Read("INGAME_RES", defaultIngameRes), tokenDelimiters);
    // Stops when the array is full, so later values are neither kept nor counted.
    while (keptCount < maxIngameValues && tokens.HasMoreTokens()) {
        const wxString token = tokens.GetNextToken();
        // Counted before the comparison, so the failure resolution helps to decide the mode even
        // though it is not kept.
        countToken(token);
        if (!token.IsSameAs(failure, false))
            kept[keptCount++] = token;
    }

    // One value of each kind is enough for mixed mode. With no values at all the result is full
    // screen.
    const int mode = windowedCount > 0 && fullScreenCount > 0 ? mixedMode
                     : windowedCount > 0                      ? windowedMode
                                                              : fullScreenMode;
    // Selecting by code sends no event, so OnScreenMode does not run and the mode has to be
    // applied by the next call.
    m_screenModeBox->SetSelection(mode);
    SetScreenMode(mode);
    Layout();
    // Must follow SetScreenMode, which clears the group and fills it again.
    m_ingameResBox->SetChecked(maxIngameChecked, kept, keptCount);
}

void GameSettings::WriteConfig()
{
    // Needs the object made by ReadConfig, so the dialog must have been shown before.
    ConfigFile& config = *m_config;
    config.Write("INSTALL_PATH", m_installPath);
    // The selection is a usable index because ReadConfig has always set one, even for an unknown
    // code.
    config.Write("LANGUAGE", languageCodes[m_languageBox->GetSelection()]);
    config.Write("SCREENSHOT", screenshotFormats[m_screenshotBox->GetSelection()]);

    const wxString failure = m_failureResCombo->GetValue();
    // Failure, movies, menu: the order in which ReadResolutions takes them apart.
    config.Write("FRONTEND_RES", wxString::Format("%s %s %s", failure, m_moviesResCombo->GetValue(),
                                                  m_menuResCombo->GetValue()));
    wxString checked[maxIngameValues];
    // Goes in as the room in the array and is used afterwards as the number of values received.
    int checkedCount = maxIngameValues;
    m_ingameResBox->GetChecked(checked, &checkedCount);
    // The failure resolution leads the list. With 640x480x32 there and 1024x768x32 checked, the
    // result is "640x480x32 1024x768x32".
    wxString ingame = failure;
    for (int i = 0; i < checkedCount; ++i)
        ingame << ' ' << checked[i];
    config.Write("INGAME_RES", ingame);

    config.Write("POINTER_SENSITIVITY", m_sensitivityText->GetValue());
    const wxCheckBox* const switches[] = {m_censorshipCheck, m_resizeMoviesCheck,
                                          m_atmosSoundsCheck};
    for (size_t i = 0; i < WXSIZEOF(switches); ++i)
        config.Write(switchKeys[i], onOffValues[switches[i]->GetValue() ? 1 : 0]);
    config.Write("ATMOS_FREQUENCY", atmosLevels[m_atmosFrequencyBox->GetSelection()]);
    config.Write("ATMOS_VOLUME", atmosLevels[m_atmosVolumeBox->GetSelection()]);
}

void GameSettings::SetScreenMode(int mode)
{
    // The checked values are fetched before ClearItems and checked again after the refill, in the
    // spelling of the new mode: 1024x768x32 comes back as 1024x768w32 when windowed mode is
    // chosen.
    wxString values[maxIngameValues];
    int count = maxIngameValues;
    m_ingameResBox->GetChecked(values, &count);
    for (int i = 0; i < count; ++i)
        values[i] = convertToMode(values[i], mode);

    // Mixed mode offers the full screen list, but the values checked before keep their own kind.
    const wxString* ingameList = mode == windowedMode ? ingameResWindowed : ingameResFull;
    m_ingameResBox->ClearItems();
    m_ingameResBox->Populate(ingameList, ingameList, ingameResCount, ingameCustomCount);
    m_ingameResBox->SetChecked(maxIngameChecked, values, count);

    const bool windowed = mode == windowedMode;
    // The old combo box is destroyed in the call, so the member must take the returned one at
    // once.
    m_menuResCombo = RebuildCombo(m_menuResCombo, m_menuResSizer,
                                  windowed ? menuResWindowed : menuResFull, settingsTips[4], mode);
    m_moviesResCombo =
        RebuildCombo(m_moviesResCombo, m_moviesResSizer,
                     windowed ? moviesResWindowed : moviesResFull, settingsTips[3], mode);
    m_failureResCombo =
        RebuildCombo(m_failureResCombo, m_failureResSizer,
                     windowed ? failureResWindowed : failureResFull, settingsTips[5], mode);
}

// Replaces a frontend combo box by one with the given choices that keeps the old text, converted
// to the mode.
wxComboBox* GameSettings::RebuildCombo(wxComboBox* old, wxStaticBoxSizer* sizer,
                                       const wxString* list, const wxString& tip, int mode)
{
    // Read before the old box goes. On the first call there is no old box, and the text is empty.
    const wxString text = convertToMode(old ? old->GetValue() : wxString(), mode);
    // Empties the sizer without deleting the window, which is destroyed separately just after; the
    // sizer thus never holds a box that is being destroyed.
    sizer->Clear(false);
    if (old)
        old->Destroy();
    auto combo = new wxComboBox(m_frontendPanel, wxID_ANY, list[0], wxDefaultPosition,
                                wxDefaultSize, frontendResCount, list, wxCB_DROPDOWN);
    combo->SetToolTip(tip);
    sizer->Add(combo, 1, wxEXPAND);
    // Replaces the initial first choice, even by an empty text. The box is not read-only, so the
    // text need not be in the list.
    combo->SetValue(text);
    return combo;
}

void GameSettings::OnShow(wxShowEvent& event)
{
    // The event also comes when the dialog is hidden. Each showing reads the file afresh, so edits
    // from an earlier showing do not survive unless they were saved.
    if (event.IsShown())
        ReadConfig();
}

// Asked on every close, changed or not: the dialog keeps no record of changes.
void GameSettings::OnClose(wxCloseEvent& event)
{
    const int answer = wxMessageBox(closeQuestion, "Save Quorvane configuration",
                                    wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
    if (answer == wxYES) {
        WriteConfig();
        if (m_config->Save())
            wxLogMessage("Configuration saved.");
    } else if (answer == wxNO) {
        // Nothing has to be undone, since the edits have not left the controls.
        wxLogMessage("Changed discarded.");
    } else if (event.CanVeto()) {
        // Cancel keeps the dialog open with its edits. If the close cannot be vetoed, this branch
        // is passed over and the dialog ends without writing.
        event.Veto();
        return;
    }
    // Relies on the dialog having been given a parent.
    GetParent()->Enable(true);
    event.Skip();
    // Valid only while the dialog runs through ShowModal. The result is 1 after Yes and No alike,
    // so it does not tell the caller whether the settings were written.
    EndModal(1);
}

void GameSettings::OnScreenMode(wxCommandEvent& event)
{
    // The position of the chosen button is the mode itself. The layout follows because the combo
    // boxes have just been replaced by new ones.
    SetScreenMode(event.GetSelection());
    Layout();
}

void GameSettings::OnSave(wxCommandEvent&)
{
    // Leads to OnClose and its question. Without force the close can be vetoed, so answering
    // Cancel there returns to the dialog.
    Close(false);
}

void GameSettings::OnCancel(wxCommandEvent&)
{
    // Bypasses OnClose: no question is asked and nothing is written. The result 0 sets this way
    // out apart from the 1 of OnClose.
    EndModal(0);
}
