/*
 * Shows the command line kept in launch.sh both as free text and as controls, and carries changes
 * between them. Showing the dialog reads the script, puts its command line into the text field and
 * parses it into the controls; hiding the dialog writes the text field back. In between, a change
 * to a control composes a new line from the controls and replaces the text, while typing in the
 * text field leaves the controls alone. Composing and parsing look up the same tables by position,
 * so what one writes the other can read.
 */
#include "CommandOptions.h"

#include "FileReplacer.h"
#include "wxCheckRadioBox.h"

#include <algorithm>
#include <optional>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>
#include <wx/valtext.h>
#include <wx/wfstream.h>

namespace {

// The position in both tables is the selection of the executable radio box, so they must keep the
// same order and length. Entry 0 is also the choice for a command line that starts with neither
// file name.
const wxString executableFiles[] = {L"quorvane.exe", L"quorvane_hvlog.exe"};
const wxString executableNames[] = {L"Standard", L"Heavylog"};

// Options and captions are handed to the flags box side by side with one count, taken from the
// options, so entry i of one table must belong to entry i of the other.
const wxString switchOptions[] = {L"-nointro",      L"-nocd",      L"-nosound",
                                  L"-usersfont",    L"-ovim",      L"-columnconvert",
                                  L"-lightconvert", L"-vidsmooth", L"-altinput"};
const wxString switchCaptions[] = {L"Skip intro animation", L"Music files instead of CD",
                                   L"Disable sound",        L"No AWE32/64 Banks",
                                   L"Allow Easter Egg",     L"Column convert",
                                   L"Light convert",        L"Smoothen video",
                                   L"Alt. input support"};

// These values index valueOptions, valueOptionLabels and the array of parsed values. A new option
// needs its entry at the same position in both tables and must stand before valueOptionCount,
// which sizes the array.
enum ValueOption
{
    fpsOption,
    humanOption,
    vidriverOption,
    sessionsOption,
    packetLoadOption,
    packetSaveOption,
    valueOptionCount
};
const wxString valueOptions[] = {L"-fps",      L"-human",      L"-vidriver",
                                 L"-sessions", L"-packetload", L"-packetsave"};
const wxString valueOptionLabels[] = {L"Set turns/sec.",      L"Set human id", L"Force driver",
                                      L"Set TCP/IP sessions", L"Load",         L"Save"};

// The controls refer to these texts by plain number, from 1 for the command line to 11 for the
// Cancel button. An entry inserted in the middle shifts the tips of those after it.
const wxString commandOptionTips[] = {
    L"",
    L"Command line to run. Here you can type by hand the parameters you wish to use.",
    L"You usually want standard version, as it is fast and stable. Heavylog version logs huge "
    L"amount of messages to a file \"quorvane.log\" while you're playing. This requires a lot "
    L"more of computation power, so on slower machines it might severely affect gameplay speed. "
    L"But if the game will crash, the LOG file may help the developers to fix the problem.",
    L"Switches which you can enable or disable. Their function is explained in readme file. If "
    L"you don't want to see the intro over and over again, select \"Skip intro\". If you're "
    L"having problems with keyboard or mouse inside the game, select \"Alt. input\".",
    L"Gameplay speed. Increasing amount of turns per second will make the action faster. Note "
    L"that you can temporarely unlock the speed limiter with Ctrl+'+'.",
    L"Change human player ID. This allows you to play as blue, green or yellow vorgan. Use this "
    L"option for skirmish - single player levels won't work properly with it, unless they were "
    L"especially designed for human to play as another vorgan.",
    L"Host/peer addresses required to join a TCP/IP game. See 'tcp_readme.txt' to get detailed "
    L"instructions on making multiplayer work.",
    L"Loads a previously created packet file. Starts the level for which packet file was "
    L"created, and continues the gameplay. You may exit this mode by pressing Alt+X, or take "
    L"over the control by pressing Alt+T.",
    L"Writes a packet file (replay file) when playing. After using this option, you must start "
    L"a new level and play it continuously to create the replay correctly. Exiting the level or "
    L"loading will stop the writing process and truncate your replay file.",
    L"Packet files (replays) handling. If you wish to save a reply of your game, or load a "
    L"previously saved one, then use this. Otherwise, set it to 'None' to disable the option. "
    L"Saved replay will be loadable as long as you won't change any of the game files.",
    L"Accept changes.",
    L"Abandon changes and close the window."};

// One id shared by the option controls, so that a single event table entry for each kind of event
// covers them. Handlers therefore can't tell the controls apart by id, and recompose the whole
// line instead.
const wxWindowID optionId = 6009;
const wxWindowID ignoredButtonId = 6010;
// Room in the arrays that exchange switches with the flags box. It must not fall below the number
// of entries in switchOptions, which is nine.
const int maxSwitches = 10;
// A relative name, so it is resolved against the current directory of the process.
const wxString launchScriptName = "launch.sh";
// UTF-8, but a byte that is not part of valid UTF-8 (a line written in another encoding) stands
// for itself: it is kept through the field and written back as the same byte.
const wxMBConvUTF8 scriptEncoding(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
const std::wstring commandLineDelimiters = L" \t\r\n";

// A title bar and a sizing border, but no window menu and no close box. (wxBORDER_NONE would
// take the title bar away on GTK.)
const long dialogStyle = wxCAPTION | wxRESIZE_BORDER;

// The position of an exactly equal entry, case included, or -1. The table's length is deduced from
// its type, so only true arrays can be passed, not pointers.
template <size_t N> int indexIn(const wxString (&table)[N], const std::wstring& token)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i] == token)
            return static_cast<int>(i);
    return -1;
}

// A captioned group of a row, its items one under the other.
std::pair<wxStaticBox*, wxStaticBoxSizer*> addGroup(wxWindow* panel, wxSizer* row,
                                                    const wxString& label)
{
    // The box is made first because it is also the parent of the group's controls; callers get it
    // back together with the sizer that places them.
    auto box = new wxStaticBox(panel, wxID_ANY, label);
    auto sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    // Each group is added with the same weight, so the groups of a row share its width equally.
    row->Add(sizer, 1, wxEXPAND);
    return {box, sizer};
}

wxRadioButton* addPacketMode(wxStaticBox* box, wxSizer* sizer, const wxString& label, long style,
                             int tip)
{
    auto button = new wxRadioButton(box, optionId, label, wxDefaultPosition, wxDefaultSize, style);
    button->SetToolTip(commandOptionTips[tip]);
    button->SetValue(false);
    sizer->Add(button, 0, wxALIGN_CENTER_VERTICAL);
    return button;
}

// The null pointer binds the validator to no variable: the number stays text in the field, where
// ComposeCommandLine reads it. Both limits belong to the range.
wxIntegerValidator<long> numberValidator(long min, long max)
{
    wxIntegerValidator<long> validator(nullptr, wxNUM_VAL_THOUSANDS_SEPARATOR);
    validator.SetRange(min, max);
    return validator;
}

// The lists passed in contain no blank. A blank typed into a value would make ParseCommandLine see
// two tokens, the second no longer part of the value.
wxTextValidator charListValidator(const wxString& permitted)
{
    wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    validator.SetCharIncludes(permitted);
    return validator;
}

// Every byte of the file; false when it cannot be opened or read (the file layer logs why).
bool readFileBytes(const wxString& name, std::string& bytes)
{
    wxFileInputStream input(name);
    if (!input.IsOk())
        return false;
    char chunk[4096];
    // A read that yields nothing ends the loop both at the end of the file and on an error, so the
    // stream's state afterwards has to tell the two apart. An empty file counts as read and gives
    // no bytes.
    while (input.Read(chunk, sizeof chunk).LastRead() > 0)
        bytes.append(chunk, input.LastRead());
    return input.GetLastError() == wxSTREAM_EOF;
}

// The first line of at least two characters that is no comment. Lines end with LF, CR LF or
// a lone CR; a byte-order mark opening the file belongs to no line.
std::optional<wxString> commandLineOf(const std::string& script)
{
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    // For a script shorter than the mark, compare looks at the bytes there are and finds them
    // unequal, so no length check is needed.
    size_t start =
        script.compare(0, byteOrderMark.size(), byteOrderMark) == 0 ? byteOrderMark.size() : 0;
    while (start < script.size()) {
        // Without a further line end the search gives npos, which min turns into the script's
        // size, so a last line without a line end is still taken. For "#!/bin/sh\r\nquorvane.exe",
        // end is 9 and the next start is 11; the second line then runs to the end.
        const size_t end = std::min(script.find_first_of("\r\n", start), script.size());
        const wxString line(script.data() + start, scriptEncoding, end - start);
        // The length is counted in decoded characters and tested first, so the first character
        // exists when it is compared.
        if (line.length() >= 2 && line[0] != '#')
            return line;
        // CR LF is stepped over as one line end. When end is already the script's size, start
        // moves past it and the loop stops.
        start = script.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    }
    return std::nullopt;
}

} // namespace

// Start finds the next character that is no delimiter, end the next delimiter after it. With a
// blank as delimiter, " a  b" gives start 1 and end 2 for "a", then start 4 and end npos for "b".
// An end of npos makes substr take the rest and the next start npos, which ends the loop; empty or
// all-delimiter text never enters it.
std::vector<std::wstring> tokenize(const std::wstring& text, const std::wstring& delimiters)
{
    std::vector<std::wstring> tokens;
    size_t start = text.find_first_not_of(delimiters);
    size_t end = text.find_first_of(delimiters, start);
    while (start != std::wstring::npos) {
        tokens.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(delimiters, end);
        end = text.find_first_of(delimiters, start);
    }
    return tokens;
}

wxBEGIN_EVENT_TABLE(CommandOptions, wxDialog)
    EVT_SHOW(CommandOptions::OnShow)
    EVT_RADIOBOX(optionId, CommandOptions::OnOptionChanged)
    EVT_RADIOBUTTON(optionId, CommandOptions::OnOptionChanged)
    EVT_CHECKBOX(optionId, CommandOptions::OnOptionChanged)
    EVT_BUTTON(ignoredButtonId, CommandOptions::OnIgnoredButton)
wxEND_EVENT_TABLE()

CommandOptions::CommandOptions(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Command line options", wxDefaultPosition, wxSize(480, 480),
               dialogStyle)
{
    m_mainSizer = new wxBoxSizer(wxVERTICAL);

    auto commandLineBox = new wxStaticBox(this, wxID_ANY, "Command line");
    commandLineBox->SetToolTip(commandOptionTips[1]);
    auto commandLineSizer = new wxStaticBoxSizer(commandLineBox, wxHORIZONTAL);
    // This field has an id of its own and no handler, so typing here changes no control.
    m_commandLineText = new wxTextCtrl(commandLineBox, wxID_ANY, executableFiles[0]);
    m_commandLineText->SetToolTip(commandOptionTips[1]);
    commandLineSizer->Add(m_commandLineText, 1, wxALIGN_CENTER_VERTICAL);
    m_mainSizer->Add(commandLineSizer, 0, wxEXPAND);

    m_executableBox =
        new wxRadioBox(this, optionId, "Executable file", wxDefaultPosition, wxDefaultSize,
                       WXSIZEOF(executableNames), executableNames, 2, wxRA_SPECIFY_COLS);
    m_executableBox->SetToolTip(commandOptionTips[2]);
    m_mainSizer->Add(m_executableBox, 0, wxEXPAND);

    m_flagsBox = new wxCheckRadioBox(this, optionId, "Flags", switchOptions, switchCaptions,
                                     WXSIZEOF(switchOptions), 0);
    m_flagsBox->SetToolTips(commandOptionTips[3], commandOptionTips[3]);
    auto flagsSizer = new wxStaticBoxSizer(m_flagsBox, wxHORIZONTAL);
    flagsSizer->Add(m_flagsBox->m_panel, 1, wxEXPAND);
    flagsSizer->SetMinSize(480, 189);
    // The only row with a weight: when the dialog is made taller, the flags take the extra height
    // and the other rows keep theirs.
    m_mainSizer->Add(flagsSizer, 1, wxEXPAND);

    // The groups' sizers are vertical, where only horizontal alignment has any effect.
    auto speedPanel = new wxPanel(this);
    auto speedSizer = new wxBoxSizer(wxHORIZONTAL);
    {
        auto [box, sizer] = addGroup(speedPanel, speedSizer, "Game speed");
        m_fpsCheck = AddOptionCheck(box, sizer, fpsOption, 4);
        // The preset value is only a proposal; it enters the command line once the check box above
        // it is ticked.
        m_fpsText = AddValueField(box, sizer, "20", 64, numberValidator(1, 10000), 4);
    }
    {
        auto [box, sizer] = addGroup(speedPanel, speedSizer, "Controlled players");
        m_humanCheck = AddOptionCheck(box, sizer, humanOption, 5);
        m_humanText = AddValueField(box, sizer, "0", 64, numberValidator(0, 5), 5);
    }
    speedSizer->SetMinSize(460, 64);
    speedPanel->SetSizer(speedSizer);
    m_mainSizer->Add(speedPanel, 0, wxEXPAND);

    auto networkPanel = new wxPanel(this);
    auto networkSizer = new wxBoxSizer(wxHORIZONTAL);
    {
        auto [box, sizer] = addGroup(networkPanel, networkSizer, "Multiplayer peers");
        m_sessionsCheck = AddOptionCheck(box, sizer, sessionsOption, 6);
        m_sessionsText = AddValueField(box, sizer, "192.168.0.1:5555", 216,
                                       charListValidator("abcdefABCDEF0123456789-_.:/;"), 6);
    }
    {
        auto [box, sizer] = addGroup(networkPanel, networkSizer, "Packet files");
        auto modeSizer = new wxBoxSizer(wxHORIZONTAL);
        // wxRB_GROUP starts a new radio group, and the two buttons created after it without that
        // style join it. This button must therefore be created first, and choosing one of the
        // three clears the others.
        m_packetNoneButton = addPacketMode(box, modeSizer, "None", wxRB_GROUP, 9);
        m_packetLoadButton =
            addPacketMode(box, modeSizer, valueOptionLabels[packetLoadOption], 0, 7);
        m_packetSaveButton =
            addPacketMode(box, modeSizer, valueOptionLabels[packetSaveOption], 0, 8);
        sizer->Add(modeSizer, 1, wxEXPAND);
        m_packetFileText = AddValueField(
            box, sizer, "reply.pck", 216,
            charListValidator("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                              "-+_.:/\\[];"),
            9);
    }
    networkSizer->SetMinSize(460, 64);
    networkPanel->SetSizer(networkSizer);
    m_mainSizer->Add(networkPanel, 0, wxEXPAND);

    auto buttonPanel = new wxPanel(this);
    auto buttonSizer = new wxBoxSizer(wxHORIZONTAL);
    buttonSizer->AddStretchSpacer(1);
    // wxDialog itself handles this standard id: it calls Validate, overridden in this class, and
    // then closes the dialog. Hiding it raises the show event in which OnShow stores the command
    // line.
    auto storeButton = new wxButton(buttonPanel, wxID_OK, "&Store");
    storeButton->SetToolTip(commandOptionTips[10]);
    buttonSizer->Add(storeButton, 0, wxEXPAND);
    buttonSizer->AddStretchSpacer(1);
    auto cancelButton = new wxButton(buttonPanel, wxID_CANCEL, "&Cancel");
    cancelButton->SetToolTip(commandOptionTips[11]);
    buttonSizer->Add(cancelButton, 0, wxEXPAND);
    buttonSizer->AddStretchSpacer(1);
    buttonPanel->SetSizer(buttonSizer);
    m_mainSizer->Add(buttonPanel, 0, wxEXPAND);

    SetSizer(m_mainSizer);
    // Fitted through its client area: a dialog fitted as a whole waits, on a desktop whose window
    // manager reports its frame, for the frame before it is first shown, and is first laid out
    // at 2 x 1 pixels meanwhile, which leaves the "Command line" box too small for GTK.
    m_mainSizer->Fit(this);
    Centre(wxBOTH);
}

CommandOptions::~CommandOptions() = default;

// The option is a ValueOption and picks the label, the tip an index into commandOptionTips. Call
// it before AddValueField for the same group, since the sizer stacks items in the order they are
// added.
wxCheckBox* CommandOptions::AddOptionCheck(wxStaticBox* box, wxSizer* sizer, int option, int tip)
{
    auto check = new wxCheckBox(box, optionId, valueOptionLabels[option]);
    check->SetToolTip(commandOptionTips[tip]);
    check->SetValue(false);
    sizer->Add(check);
    return check;
}

// Every key released in a value field recomposes the command line.
wxTextCtrl* CommandOptions::AddValueField(wxStaticBox* box, wxSizer* sizer, const wxString& text,
                                          int width, const wxValidator& validator, int tip)
{
    // The control keeps its own clone of the validator, so callers may pass a temporary. A height
    // of -1 leaves the default height.
    auto field =
        new wxTextCtrl(box, optionId, text, wxDefaultPosition, wxSize(width, -1), 0, validator);
    field->SetToolTip(commandOptionTips[tip]);
    sizer->Add(field, 0, wxALIGN_RIGHT);
    // Key events don't travel up to the parent as command events do, so an event table entry in
    // the dialog would not see them. Passing this as the last argument makes the handler run on
    // the dialog instead of on the field.
    field->Connect(wxEVT_KEY_UP, wxKeyEventHandler(CommandOptions::OnValueKeyUp), nullptr, this);
    return field;
}

// The text must be in the field before it is parsed, because the parser is given the field's
// value. Parsing itself doesn't write to this field, so the line from the script is shown as it
// was stored.
void CommandOptions::LoadOptions()
{
    ReadLaunchScript();
    m_commandLineText->SetValue(m_commandLine);
    ParseCommandLine(m_commandLineText->GetValue().ToStdWstring());
}

// Takes the free text and not the controls, so edits made by hand are stored too.
void CommandOptions::SaveOptions()
{
    m_commandLine = m_commandLineText->GetValue().ToStdWstring();
    WriteLaunchScript();
}

// Replaces m_commandLine with what the script holds at this moment; text still being edited in the
// dialog is not part of the result.
std::wstring CommandOptions::GetGameCommandLine()
{
    ReadLaunchScript();
    return m_commandLine;
}

// A script that can't be read and one without a command line end the same way: the line is
// composed from the current state of the controls.
void CommandOptions::ReadLaunchScript()
{
    std::string script;
    std::optional<wxString> commandLine;
    if (readFileBytes(launchScriptName, script))
        commandLine = commandLineOf(script);
    m_commandLine = commandLine ? commandLine->ToStdWstring() : ComposeCommandLine();
}

// The script is rewritten whole: a first line starting with '#', which commandLineOf skips as a
// comment on the next read, then the command line. ReplaceContent logs a failure itself.
void CommandOptions::WriteLaunchScript()
{
    const wxString text = m_commandLine;
    const wxScopedCharBuffer commandLine = text.mb_str(scriptEncoding);
    FileReplacer::ReplaceContent(launchScriptName,
                                 "#!/bin/sh\r\n" + std::string(commandLine, commandLine.length()));
}

std::wstring CommandOptions::ComposeCommandLine() const
{
    std::wstring commandLine = executableFiles[m_executableBox->GetSelection()].ToStdWstring();
    auto append = [&commandLine](const wxString& token) {
        commandLine += L' ';
        commandLine += token.ToStdWstring();
    };

    wxString switches[maxSwitches];
    // Goes in as the room in the array and is used afterwards as the number of switches filled in.
    int switchCount = maxSwitches;
    m_flagsBox->GetChecked(switches, &switchCount);
    for (int i = 0; i < switchCount; ++i)
        append(switches[i]);

    auto appendValued = [&append](ValueOption option, bool selected, const wxTextCtrl* field) {
        // An option with an empty field is left out altogether. Written without its value, as in
        // "-fps -human 1", it would make the parser take "-human" as the speed.
        if (selected && !field->IsEmpty()) {
            append(valueOptions[option]);
            append(field->GetValue());
        }
    };
    appendValued(fpsOption, m_fpsCheck->IsChecked(), m_fpsText);
    appendValued(humanOption, m_humanCheck->IsChecked(), m_humanText);
    appendValued(sessionsOption, m_sessionsCheck->IsChecked(), m_sessionsText);
    // Both packet options read the same field; their buttons belong to one radio group, so at most
    // one of them is written.
    appendValued(packetLoadOption, m_packetLoadButton->GetValue(), m_packetFileText);
    appendValued(packetSaveOption, m_packetSaveButton->GetValue(), m_packetFileText);
    return commandLine;
}

// Sorts the tokens into switches, values and the rest before it touches a control, so the order of
// options in the text doesn't matter.
void CommandOptions::ParseCommandLine(const std::wstring& commandLine)
{
    const std::vector<std::wstring> tokens = tokenize(commandLine, commandLineDelimiters);
    // Only the first token is compared, and it must equal a table entry exactly; a name with a
    // folder in front of it gives -1. The empty check comes first because front needs a token.
    const int executable = tokens.empty() ? -1 : indexIn(executableFiles, tokens.front());

    wxString switches[maxSwitches];
    int switchCount = 0;
    std::wstring values[valueOptionCount];
    std::wstring unrecognised;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::wstring& token = tokens[i];
        if (indexIn(switchOptions, token) >= 0) {
            // The text may repeat a switch any number of times, so the array can fill up although
            // the table is shorter; further switches are dropped.
            if (switchCount < maxSwitches)
                switches[switchCount++] = token;
        } else if (const int option = indexIn(valueOptions, token); option >= 0) {
            // A valued option at the very end has no value to take and is treated as absent.
            if (i + 1 == tokens.size())
                break;
            // The next token is the value whatever it looks like, and the increment keeps the loop
            // from reading it again. When an option is repeated, the last value wins.
            values[option] = tokens[++i];
        } else {
            unrecognised += L' ' + token;
        }
    }

    m_executableBox->SetSelection(executable >= 0 ? executable : 0);
    m_flagsBox->SetChecked(maxSwitches, switches, switchCount);
    // An empty value stands for an absent option, as tokenize never returns an empty token.
    // ChangeValue sets the text without sending a text event.
    auto applyValue = [&values](ValueOption option, wxCheckBox* check, wxTextCtrl* field) {
        if (values[option].empty())
            return;
        check->SetValue(true);
        field->ChangeValue(values[option]);
    };
    applyValue(fpsOption, m_fpsCheck, m_fpsText);
    applyValue(humanOption, m_humanCheck, m_humanText);
    applyValue(sessionsOption, m_sessionsCheck, m_sessionsText);
    // Loading and saving share one field and one radio group, so only one can be shown: when the
    // text has both, loading wins.
    if (!values[packetLoadOption].empty()) {
        m_packetLoadButton->SetValue(true);
        m_packetFileText->ChangeValue(values[packetLoadOption]);
    } else if (!values[packetSaveOption].empty()) {
        m_packetSaveButton->SetValue(true);
        m_packetFileText->ChangeValue(values[packetSaveOption]);
    } else {
        m_packetNoneButton->SetValue(true);
    }
    m_unrecognisedArgs = unrecognised;
}

// The event comes both when the dialog appears and when it disappears, and this one handler serves
// as its load and its save.
void CommandOptions::OnShow(wxShowEvent& event)
{
    if (event.IsShown())
        LoadOptions();
    else
        SaveOptions();
}

void CommandOptions::OnOptionChanged(wxCommandEvent&)
{
    m_commandLineText->SetValue(ComposeCommandLine());
}

// The release of a key comes after its character has reached the field, so GetValue already
// includes it. Keys that change nothing, such as the arrows, merely compose the same values again.
void CommandOptions::OnValueKeyUp(wxKeyEvent&)
{
    m_commandLineText->SetValue(ComposeCommandLine());
}

void CommandOptions::OnIgnoredButton(wxCommandEvent&) {}
