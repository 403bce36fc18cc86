#include "ConfigFile.h"

#include "FileReplacer.h"

#include <string>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>

namespace {

bool hasByteOrderMark(wxBOM mark)
{
    return mark != wxBOM_None && mark != wxBOM_Unknown;
}

size_t byteOrderMarkLength(wxBOM mark)
{
    size_t length = 0;
    if (hasByteOrderMark(mark))
        wxConvAuto::GetBOMChars(mark, &length);
    return length;
}

struct MarkEncoding
{
    wxBOM mark;
    wxFontEncoding encoding;
};

const MarkEncoding shortMarks[] = {
    {wxBOM_UTF8, wxFONTENCODING_UTF8},
    {wxBOM_UTF16LE, wxFONTENCODING_UTF16LE},
    {wxBOM_UTF16BE, wxFONTENCODING_UTF16BE},
};

// An empty file saved as Unicode holds only its mark. The framework's detection cannot tell FF FE
// alone from the start of a UTF-32 mark, so such a file is recognised here.
const MarkEncoding* onlyAMark(const std::string& bytes)
{
    for (const MarkEncoding& candidate : shortMarks) {
        size_t length = 0;
        const char* mark = wxConvAuto::GetBOMChars(candidate.mark, &length);
        if (bytes == std::string(mark, length))
            return &candidate;
    }
    return nullptr;
}

bool readAll(wxFFile& file, std::string& bytes)
{
    const wxFileOffset length = file.Length();
    if (length == wxInvalidOffset)
        return false;
    bytes.resize(length);
    return file.Read(bytes.data(), bytes.size()) == bytes.size();
}

wxString::const_iterator skipBlanks(wxString::const_iterator from, wxString::const_iterator end)
{
    while (from != end && wxIsspace(*from))
        ++from;
    return from;
}

// Names of keys and sections may escape any character with a backslash, their end among them.
wxString::const_iterator nameEnd(wxString::const_iterator from, wxString::const_iterator end,
                                 wxUniChar stop)
{
    for (; from != end && *from != stop; ++from)
        if (*from == '\\' && ++from == end)
            break;
    return from;
}

wxString unescaped(const wxString& name)
{
    wxString result;
    for (auto at = name.begin(); at != name.end(); ++at) {
        if (*at == '\\' && ++at == name.end())
            break;
        result += *at;
    }
    return result;
}

// A group path names the root when nothing is left of it: "." stays, ".." goes up (but not above
// the root), and empty parts count for nothing.
bool namesRoot(const wxString& path)
{
    size_t depth = 0;
    for (const wxString& part : wxSplit(path, '/', '\0')) {
        if (part == "..")
            depth -= depth > 0 ? 1 : 0;
        else if (!part.empty() && part != ".")
            ++depth;
    }
    return depth == 0;
}

} // namespace

ConfigFile::ConfigFile(const wxString& name) : m_name(name)
{
    if (!wxFileExists(name))
        return;
    wxFFile file(name, "rb");
    std::string bytes;
    m_readable = file.IsOpened() && readAll(file, bytes);
    if (!m_readable || bytes.empty())
        return;
    if (const MarkEncoding* mark = onlyAMark(bytes)) {
        m_byteOrderMark = mark->mark;
        m_encoding = mark->encoding;
        return;
    }
    wxConvAuto detected;
    const wxString text(bytes.data(), detected, bytes.size());
    if (text.empty() && bytes.size() > byteOrderMarkLength(detected.GetBOM())) {
        wxLogError("Failed to convert file \"%s\" to Unicode.", name);
        m_readable = false;
        return;
    }
    m_byteOrderMark = detected.GetBOM();
    m_encoding = detected.GetEncoding();

    // Lines end with LF, CR LF or a lone CR, each line as it was written.
    Line line;
    for (auto at = text.begin(); at != text.end(); ++at) {
        if (*at != '\r' && *at != '\n') {
            line.text += *at;
            continue;
        }
        const bool crLf = *at == '\r' && at + 1 != text.end() && at[1] == '\n';
        line.end = crLf ? "\r\n" : wxString(*at);
        if (crLf)
            ++at;
        if (m_lines.empty())
            m_firstLineEnd = line.end;
        m_lines.push_back(line);
        line = Line();
    }
    if (!line.text.empty())
        m_lines.push_back(line);
}

// A key that appears more than once has its value in its last line.
wxString ConfigFile::Read(const wxString& key, const wxString& defaultValue) const
{
    const std::vector<size_t> lines = LinesOf(key);
    return lines.empty() ? defaultValue : EntryOf(m_lines[lines.back()].text)->value;
}

// The last line of the key takes the value, under the key's spelling in its first line.
void ConfigFile::Write(const wxString& key, const wxString& value)
{
    if (const std::vector<size_t> lines = LinesOf(key); !lines.empty()) {
        Line& line = m_lines[lines.back()];
        if (EntryOf(line.text)->value != value)
            line.text = EntryOf(m_lines[lines.front()].text)->key + "=" + value;
        return;
    }
    // With no root key yet, after the last section line that leads to the root, else first.
    const RootLines root = FindRootLines();
    const std::optional<size_t> before = root.keys.empty() ? root.lastSection : root.keys.back();
    InsertLine(before ? *before + 1 : 0, key + "=" + value);
}

bool ConfigFile::Save() const
{
    // The line list is empty after a failed read, so writing it would wipe the file.
    if (!m_readable) {
        wxLogError("Changes won't be saved to avoid overwriting the existing file \"%s\"", m_name);
        return false;
    }
    std::string bytes;
    if (!Encode(bytes)) {
        wxLogError("can't write file '%s': the values do not fit its encoding", m_name);
        return false;
    }
    return FileReplacer::ReplaceContent(m_name, bytes);
}

// A line "KEY=VALUE"; comments, section lines and lines without '=' hold no entry.
std::optional<ConfigFile::Entry> ConfigFile::EntryOf(const wxString& line)
{
    const auto start = skipBlanks(line.begin(), line.end());
    if (start == line.end() || *start == ';' || *start == '#' || *start == '[')
        return std::nullopt;
    const auto equals = nameEnd(start, line.end(), '=');
    if (equals == line.end())
        return std::nullopt;
    wxString key(start, equals);
    return Entry{unescaped(key.Trim()), wxString(skipBlanks(equals + 1, line.end()), line.end())};
}

// Whether a section line leads to the root group; none for other lines, and for a '[' without
// its ']', which changes no group.
std::optional<bool> ConfigFile::SectionLeadsToRoot(const wxString& line)
{
    const auto start = skipBlanks(line.begin(), line.end());
    if (start == line.end() || *start != '[')
        return std::nullopt;
    const auto close = nameEnd(start + 1, line.end(), ']');
    if (close == line.end())
        return std::nullopt;
    return namesRoot(unescaped(wxString(start + 1, close)));
}

ConfigFile::RootLines ConfigFile::FindRootLines() const
{
    RootLines root;
    bool inRoot = true;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (const std::optional<bool> toRoot = SectionLeadsToRoot(m_lines[i].text)) {
            inRoot = *toRoot;
            if (inRoot)
                root.lastSection = i;
        } else if (inRoot && EntryOf(m_lines[i].text)) {
            root.keys.push_back(i);
        }
    }
    return root;
}

// The root lines of the key, whatever the case of its name in them.
std::vector<size_t> ConfigFile::LinesOf(const wxString& key) const
{
    std::vector<size_t> lines;
    for (size_t i : FindRootLines().keys)
        if (EntryOf(m_lines[i].text)->key.CmpNoCase(key) == 0)
            lines.push_back(i);
    return lines;
}

// An added line ends as the line before it, or as the file's first line when it goes first. A
// last line without line end stays the last without one.
void ConfigFile::InsertLine(size_t at, const wxString& text)
{
    Line added{text, m_firstLineEnd};
    if (at > 0) {
        Line& before = m_lines[at - 1];
        added.end = before.end;
        if (before.end.empty())
            before.end = at > 1 ? m_lines[at - 2].end : m_firstLineEnd;
    }
    m_lines.insert(m_lines.begin() + at, added);
}

bool ConfigFile::Encode(std::string& bytes) const
{
    wxString text;
    for (const Line& line : m_lines)
        text << line.text << line.end;

    const wxScopedCharBuffer encoded = text.mb_str(wxCSConv(m_encoding));
    if (!text.empty() && encoded.length() == 0)
        return false;
    bytes.clear();
    if (hasByteOrderMark(m_byteOrderMark)) {
        size_t length = 0;
        const char* mark = wxConvAuto::GetBOMChars(m_byteOrderMark, &length);
        bytes.assign(mark, length);
    }
    bytes.append(encoded.data(), encoded.length());
    return true;
}
