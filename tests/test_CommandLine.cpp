/*
 * Checks the way from a command line to the option controls and back. Tokenize cases cover the
 * splitting, ParseCommandLine cases feed text to the dialog and compare a snapshot of its
 * controls, and ComposeCommandLine tests set controls and compare the text built from them.
 * Parsing and composing are not exact inverses: order, repeats and unrecognised tokens are lost on
 * the way, and several tests pin down what is. Each dialog test gets a new frame and dialog, so no
 * control state passes from one test to the next.
 */
#include "CommandOptions.h"
#include "CommandOptionsControls.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <wx/frame.h>

namespace {

// The name also becomes part of the test name, so it must be unique in its suite and consist of
// letters and digits.
struct TokenizeCase
{
    const char* name;
    std::wstring text;
    std::wstring delimiters;
    std::vector<std::wstring> tokens;
};

// GoogleTest finds this overload by the argument's type and prints the name in messages instead of
// the raw bytes of the struct.
void PrintTo(const TokenizeCase& test, std::ostream* out)
{
    *out << test.name;
}

class Tokenize : public testing::TestWithParam<TokenizeCase>
{
};

TEST_P(Tokenize, GivesEveryRunOfNonDelimiters)
{
    EXPECT_EQ(tokenize(GetParam().text, GetParam().delimiters), GetParam().tokens);
}

const std::wstring separators = L" \t\r\n";

// Neighbouring delimiters never produce an empty token: ";a,b;;c," split at "," and ";" gives a,
// b, c. With no delimiters at all the whole text is one token, blanks included.
INSTANTIATE_TEST_SUITE_P(
    Texts, Tokenize,
    testing::Values(TokenizeCase{"Empty", L"", separators, {}},
                    TokenizeCase{"OnlyDelimiters", L" \t\r\n  ", separators, {}},
                    TokenizeCase{"OneToken", L"quorvane.exe", separators, {L"quorvane.exe"}},
                    TokenizeCase{"LeadingAndTrailing", L"  a b  ", separators, {L"a", L"b"}},
                    TokenizeCase{"RunsOfMixedDelimiters",
                                 L"a\t\tb\r\nc\nd\re \t\r\nf",
                                 separators,
                                 {L"a", L"b", L"c", L"d", L"e", L"f"}},
                    TokenizeCase{"OtherDelimiters", L";a,b;;c,", L",;", {L"a", L"b", L"c"}},
                    TokenizeCase{"NoDelimiters", L" a b ", L"", {L" a b "}}),
    [](const auto& info) { return info.param.name; });

// What the option controls show, as the user sees them.
struct ControlState
{
    wxString executable = "Standard";
    // Labels of the ticked boxes in the order of the controls, not of the command line.
    std::vector<wxString> flags;
    bool fpsChecked = false;
    wxString fps = "20";
    bool humanChecked = false;
    wxString human = "0";
    bool sessionsChecked = false;
    wxString sessions = "192.168.0.1:5555";
    wxString packetMode = "None";
    wxString packetFile = "reply.pck";
    // Every token kept here has a blank in front, so a, b and c give " a b c".
    std::wstring unrecognised;

    // A field added to the struct must be added here, in PrintTo and in the fixture's state() as
    // well; otherwise a difference in it goes unnoticed or unexplained.
    bool operator==(const ControlState& other) const
    {
        return executable == other.executable && flags == other.flags &&
               fpsChecked == other.fpsChecked && fps == other.fps &&
               humanChecked == other.humanChecked && human == other.human &&
               sessionsChecked == other.sessionsChecked && sessions == other.sessions &&
               packetMode == other.packetMode && packetFile == other.packetFile &&
               unrecognised == other.unrecognised;
    }
};

void PrintTo(const ControlState& state, std::ostream* out)
{
    *out << "{" << state.executable << ", flags [";
    for (const wxString& flag : state.flags)
        *out << flag << ";";
    *out << "], fps " << state.fpsChecked << " '" << state.fps << "', human " << state.humanChecked
         << " '" << state.human << "', sessions " << state.sessionsChecked << " '" << state.sessions
         << "', packet " << state.packetMode << " '" << state.packetFile << "', unrecognised '"
         << wxString(state.unrecognised) << "'}";
}

// Deliberately not a GoogleTest class: the parameterised and the plain test classes both derive
// from it and bring their own testing base.
class CommandLineFixture
{
protected:
    // Members are initialised in declaration order, which must stay parent, dialog, controls,
    // since each is built from the one before.
    CommandLineFixture()
        : m_parent(new wxFrame(nullptr, wxID_ANY, "parent")),
          m_dialog(new CommandOptions(m_parent)), m_controls(m_dialog)
    {
    }
    // The dialog was created with this frame as its parent and is not deleted separately.
    ~CommandLineFixture() { m_parent->Destroy(); }

    // Reads the controls themselves; only the unrecognised text comes from the dialog, as no
    // control is read for it.
    ControlState state() const
    {
        ControlState state;
        state.executable = m_controls.executable->GetStringSelection();
        state.flags = m_controls.checkedFlags();
        state.fpsChecked = m_controls.fpsCheck->IsChecked();
        state.fps = m_controls.fps->GetValue();
        state.humanChecked = m_controls.humanCheck->IsChecked();
        state.human = m_controls.human->GetValue();
        state.sessionsChecked = m_controls.sessionsCheck->IsChecked();
        state.sessions = m_controls.sessions->GetValue();
        state.packetMode = m_controls.packetMode();
        state.packetFile = m_controls.packetFile->GetValue();
        state.unrecognised = m_dialog->GetUnrecognisedArgs();
        return state;
    }

    wxFrame* m_parent;
    CommandOptions* m_dialog;
    CommandOptionsControls m_controls;
};

struct ParseCase
{
    const char* name;
    std::wstring earlier; // parsed first, to give the controls a state of their own
    std::wstring commandLine;
    // Edits a default ControlState into the expected one.
    std::function<void(ControlState&)> expect;
};

void PrintTo(const ParseCase& test, std::ostream* out)
{
    *out << test.name;
}

class ParseCommandLine : public CommandLineFixture, public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseCommandLine, SetsTheControls)
{
    const ParseCase& test = GetParam();
    if (!test.earlier.empty())
        m_dialog->ParseCommandLine(test.earlier);
    // Taken after the earlier parse and before the one under test, so the last check covers only
    // the latter.
    const wxString field = m_controls.commandLine->GetValue();

    m_dialog->ParseCommandLine(test.commandLine);

    ControlState expected;
    test.expect(expected);
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(m_controls.commandLine->GetValue(), field) << "the field is not recomposed";
}

const wxString music = "Music files instead of CD";
const wxString noSound = "Disable sound";
const wxString skipIntro = "Skip intro animation";

// The result ends in a blank, so another token can be appended directly.
std::wstring repeated(const std::wstring& token, int times)
{
    std::wstring line;
    for (int i = 0; i < times; ++i)
        line += token + L" ";
    return line;
}

// Most cases start from a new dialog; two give an earlier line to show what a later parse leaves
// alone. Options with a value consume the token after them, even one that looks like an option. In
// the -vidriver case neither the option nor its value shows up in the controls or among the
// unrecognised tokens.
const ParseCase parseCases[] = {
    {"Empty", L"", L"", [](ControlState&) {}},
    {"OnlySeparators", L"", L" \t \r\n ", [](ControlState&) {}},
    {"ExecutableSwitchAndValue", L"", L"quorvane.exe -nocd -fps 30",
     [](ControlState& s) {
         s.flags = {music};
         s.fpsChecked = true;
         s.fps = "30";
         // The executable name counts as unrecognised even when it stands first.
         s.unrecognised = L" quorvane.exe";
     }},
    {"HeavylogWithSwitchesInGroupOrder", L"", L"quorvane_hvlog.exe -nosound -nointro",
     [](ControlState& s) {
         // A first token that selects the executable is still listed as unrecognised. The two
         // boxes come out in control order although -nosound was written first.
         s.executable = "Heavylog";
         s.flags = {skipIntro, noSound};
         s.unrecognised = L" quorvane_hvlog.exe";
     }},
    {"TokensAreCaseSensitive", L"", L"QUORVANE_HVLOG.EXE -NOCD -Fps 3",
     [](ControlState& s) { s.unrecognised = L" QUORVANE_HVLOG.EXE -NOCD -Fps 3"; }},
    {"NoExecutable", L"", L"-nosound -human 2",
     [](ControlState& s) {
         s.flags = {noSound};
         s.humanChecked = true;
         s.human = "2";
     }},
    {"OnlyTheFirstTokenNamesTheExecutable", L"", L"-nocd quorvane_hvlog.exe",
     [](ControlState& s) {
         // In second place the name selects nothing, so the executable stays "Standard".
         s.flags = {music};
         s.unrecognised = L" quorvane_hvlog.exe";
     }},
    {"ValuedOptionAsLastTokenIsDropped", L"-fps 30", L"quorvane.exe -nocd -fps",
     [](ControlState& s) {
         // The 30 comes from the earlier line. The final -fps has no value to read, so it changes
         // nothing and is not reported as unrecognised either.
         s.flags = {music};
         s.fpsChecked = true;
         s.fps = "30";
         s.unrecognised = L" quorvane.exe";
     }},
    {"ValuedOptionSwallowsTheNextToken", L"", L"-fps -nocd -human -sessions",
     [](ControlState& s) {
         // -fps takes "-nocd" as its value and -human takes "-sessions", which is why no flag is
         // set and the sessions box stays clear.
         s.fpsChecked = true;
         s.fps = "-nocd";
         s.humanChecked = true;
         s.human = "-sessions";
     }},
    {"RepeatedOptionTakesTheLastValue", L"", L"-fps 20 -fps 40 -nocd -nocd",
     [](ControlState& s) {
         // Each -fps overwrites the one before, while a second -nocd finds its box already ticked.
         s.fpsChecked = true;
         s.fps = "40";
         s.flags = {music};
     }},
    {"PacketLoadWins", L"", L"-packetsave a.pck -packetload b.pck",
     [](ControlState& s) {
         // Save and load share one mode and one file field, so only one of the two pairs can
         // survive.
         s.packetMode = "Load";
         s.packetFile = "b.pck";
     }},
    {"PacketSave", L"", L"-packetsave a.pck",
     [](ControlState& s) {
         s.packetMode = "Save";
         s.packetFile = "a.pck";
     }},
    {"VidriverIsConsumedAndApplied", L"", L"-vidriver 2 -vidriver", [](ControlState&) {}},
    {"SeparatorsOfEveryKind", L"", L"\tquorvane.exe\t\t-nocd\r\n-fps\n\n 25  \r-nosound\r\n",
     [](ControlState& s) {
         s.flags = {music, noSound};
         s.fpsChecked = true;
         s.fps = "25";
         s.unrecognised = L" quorvane.exe";
     }},
    {"UnrecognisedTokensInOrder", L"", L"a -nocd b -fps 1 c",
     [](ControlState& s) {
         s.flags = {music};
         s.fpsChecked = true;
         s.fps = "1";
         s.unrecognised = L" a b c";
     }},
    {"AbsentOptionsKeepTheirState",
     L"quorvane_hvlog.exe -nocd -fps 30 -human 3 -sessions 10.0.0.1:1 -packetload x.pck", L"",
     [](ControlState& s) {
         // An empty line resets the executable, the flags, the packet mode and the unrecognised
         // text, all of which are back at their defaults here. The valued options keep both tick
         // and value, and the packet file name stays although its mode is "None" again.
         s.fpsChecked = true;
         s.fps = "30";
         s.humanChecked = true;
         s.human = "3";
         s.sessionsChecked = true;
         s.sessions = "10.0.0.1:1";
         s.packetFile = "x.pck";
     }},
    {"TenthSwitchTokenIsKept", L"", repeated(L"-nocd", 9) + L"-nosound",
     [](ControlState& s) {
         // Nine times -nocd plus -nosound makes ten switch tokens, and the tenth still counts.
         s.flags = {music, noSound};
     }},
    {"SwitchTokensPastTheTenthAreDropped", L"",
     repeated(L"-nocd", 10) + L"-nosound -altinput -fps 25",
     [](ControlState& s) {
         // Repeats count towards the limit: ten times -nocd uses it up, so -nosound and -altinput
         // set nothing and are not listed as unrecognised. -fps takes a value and is outside this
         // count, so it is still read.
         s.flags = {music};
         s.fpsChecked = true;
         s.fps = "25";
     }},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, ParseCommandLine, testing::ValuesIn(parseCases),
                         [](const auto& info) { return info.param.name; });

class ComposeCommandLine : public CommandLineFixture, public testing::Test
{
};

TEST_F(ComposeCommandLine, UntouchedControlsGiveTheStandardExecutable)
{
    EXPECT_EQ(m_dialog->ComposeCommandLine(), L"quorvane.exe");
}

TEST_F(ComposeCommandLine, WritesSwitchesInGroupOrderThenTheValuedOptions)
{
    // Index 1 is the Heavylog entry, as the expected text shows.
    m_controls.executable->SetSelection(1);
    m_controls.flag(noSound)->SetValue(true);
    m_controls.flag(skipIntro)->SetValue(true);
    m_controls.fpsCheck->SetValue(true);
    // ChangeValue sets the text without sending a text event, so no handler takes part in the
    // result.
    m_controls.fps->ChangeValue("30");
    EXPECT_EQ(m_dialog->ComposeCommandLine(), L"quorvane_hvlog.exe -nointro -nosound -fps 30");
}

TEST_F(ComposeCommandLine, WritesEveryOptionInTableOrder)
{
    // The options are given in reverse, so the expected order can only come from the dialog's own
    // table.
    m_dialog->ParseCommandLine(L"quorvane.exe -packetsave p.pck -sessions 1.2.3.4:5 -human 2 "
                               L"-fps 9 -altinput -vidsmooth -nointro");
    EXPECT_EQ(m_dialog->ComposeCommandLine(),
              L"quorvane.exe -nointro -vidsmooth -altinput -fps 9 -human 2 -sessions 1.2.3.4:5 "
              L"-packetsave p.pck");
}

TEST_F(ComposeCommandLine, ACheckedOptionWithAnEmptyValueAddsNothing)
{
    // An option without a value is left out whole. Writing a bare -sessions would make the next
    // parse take the following token as its value.
    m_controls.sessionsCheck->SetValue(true);
    m_controls.sessions->ChangeValue("");
    m_controls.packetLoad->SetValue(true);
    m_controls.packetFile->ChangeValue("");
    EXPECT_EQ(m_dialog->ComposeCommandLine(), L"quorvane.exe");
}

TEST_F(ComposeCommandLine, AnUncheckedOptionAddsNothingWhateverItsValue)
{
    m_dialog->ParseCommandLine(L"-fps 30 -packetload a.pck");
    // The fields still hold 30 and a.pck; the tick and the packet mode alone decide whether they
    // are written.
    m_controls.fpsCheck->SetValue(false);
    m_controls.packetNone->SetValue(true);
    EXPECT_EQ(m_dialog->ComposeCommandLine(), L"quorvane.exe");
}

TEST_F(ComposeCommandLine, ValuesAreWrittenAsTheyStandAndABlankSplitsThemWhenParsed)
{
    m_controls.sessionsCheck->SetValue(true);
    m_controls.sessions->ChangeValue("1.2.3.4:5 6.7.8.9:10");
    m_controls.fpsCheck->SetValue(true);
    // The leading blank is kept, which gives two blanks after -fps in the composed line.
    m_controls.fps->ChangeValue(" 5");
    const std::wstring composed = m_dialog->ComposeCommandLine();
    EXPECT_EQ(composed, L"quorvane.exe -fps  5 -sessions 1.2.3.4:5 6.7.8.9:10");

    // Parsing splits at blanks, so each option takes one token: the second address is left over as
    // unrecognised, and the blank before the 5 is gone.
    m_dialog->ParseCommandLine(composed);
    EXPECT_EQ(m_controls.sessions->GetValue(), "1.2.3.4:5");
    EXPECT_EQ(m_controls.fps->GetValue(), "5");
    EXPECT_EQ(m_dialog->GetUnrecognisedArgs(), L" quorvane.exe 6.7.8.9:10");
}

TEST_F(ComposeCommandLine, DropsWhatTheControlsCannotExpress)
{
    // -vidriver with its value, the upper-case -NOCD and the stray word have no control to hold
    // them, and of two -fps values only the last remains in the field.
    m_dialog->ParseCommandLine(L"quorvane.exe -vidriver 2 -NOCD extra -nocd -fps 20 -fps 40");
    EXPECT_EQ(m_dialog->ComposeCommandLine(), L"quorvane.exe -nocd -fps 40");
}

} // namespace
