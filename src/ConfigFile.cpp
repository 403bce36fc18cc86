/*
 * Holds a KEY=VALUE text file as a list of lines, edits single lines in memory and writes the list
 * back as bytes. The constructor decodes and splits the file, noting the encoding, mark and line
 * end that Encode later needs to rebuild it. Read and Write both find a key through FindLine,
 * which parses the lines afresh with EntryOf, so no index has to be kept in step. Nothing reaches
 * the disk until Save.
 */
#include "ConfigFile.h"

#include "FileReplacer.h"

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

wxString::const_iterator skipBlanks(wxString::const_iterator from, wxString::const_iterator end)
{
    while (from != end && wxIsspace(*from))
        ++from;
    return from;
}

} // namespace

ConfigFile::ConfigFile(const wxString& name) : m_name(name)
{
    if (!wxFileExists(name))
        return;
    wxFFile file(name, "rb");
    // Named rather than temporary, because it remembers the detected mark and encoding that are
    // asked for below.
    wxConvAuto detected;
    wxString text;
    m_readable = file.IsOpened() && file.ReadAll(&text, detected);
    if (!m_readable || file.Length() == 0)
        return;
    // Empty text from a non-empty file means that the conversion failed, unless the file is
    // nothing but its mark: 3 bytes of UTF-8 mark are not more than 3, so that file is accepted.
    if (text.empty() && file.Length() > wxFileOffset(byteOrderMarkLength(detected.GetBOM()))) {
        wxLogError("Failed to convert file \"%s\" to Unicode.", name);
        m_readable = false;
        return;
    }
    m_byteOrderMark = detected.GetBOM();
    m_encoding = detected.GetEncoding();

    // Lines end with LF, CR LF or a lone CR; the first line end found is the file's.
    wxString line;
    for (auto at = text.begin(); at != text.end(); ++at) {
        if (*at != '\r' && *at != '\n') {
            line += *at;
            continue;
        }
        const bool crLf = *at == '\r' && at + 1 != text.end() && at[1] == '\n';
        if (m_lines.empty())
            m_lineEnd = crLf ? "\r\n" : wxString(*at);
        if (crLf)
            ++at;
        m_lines.push_back(line);
        line.clear();
    }
    // "A=1\n" leaves nothing over, while "A=1\nB=2" leaves "B=2", which becomes a last line
    // without a line end.
    m_endsWithLineEnd = line.empty();
    if (!m_endsWithLineEnd)
        m_lines.push_back(line);
}

wxString ConfigFile::Read(const wxString& key, const wxString& defaultValue) const
{
    const std::optional<size_t> line = FindLine(key);
    return line ? EntryOf(m_lines[*line])->value : defaultValue;
}

void ConfigFile::Write(const wxString& key, const wxString& value)
{
    const wxString newLine = key + "=" + value;
    if (const std::optional<size_t> line = FindLine(key)) {
        // Comparing parsed values keeps the user's spacing: writing 5 leaves "KEY = 5" alone,
        // writing 6 makes it "KEY=6".
        if (EntryOf(m_lines[*line])->value != value)
            m_lines[*line] = newLine;
        return;
    }
    size_t insertAt = 0;
    const size_t keysEnd = KeysEnd();
    for (size_t i = 0; i < keysEnd; ++i)
        if (EntryOf(m_lines[i]))
            insertAt = i + 1;
    m_lines.insert(m_lines.begin() + insertAt, newLine);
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
    // The first '=' splits the line: " A = B=C " gives the key "A" and the value "B=C ", trailing
    // blanks included.
    const size_t equals = line.find('=', start - line.begin());
    if (equals == wxString::npos)
        return std::nullopt;
    wxString key(start, line.begin() + equals);
    return Entry{key.Trim(),
                 wxString(skipBlanks(line.begin() + equals + 1, line.end()), line.end())};
}

// The first section line ends the keys that this file's user reads.
size_t ConfigFile::KeysEnd() const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const auto start = skipBlanks(m_lines[i].begin(), m_lines[i].end());
        if (start != m_lines[i].end() && *start == '[')
            return i;
    }
    return m_lines.size();
}

// A key that appears more than once has its value in its last line.
std::optional<size_t> ConfigFile::FindLine(const wxString& key) const
{
    std::optional<size_t> found;
    const size_t keysEnd = KeysEnd();
    for (size_t i = 0; i < keysEnd; ++i) {
        const std::optional<Entry> entry = EntryOf(m_lines[i]);
        // Keys must match exactly, case included.
        if (entry && entry->key == key)
            found = i;
    }
    return found;
}

bool ConfigFile::Encode(std::string& bytes) const
{
    wxString text;
    for (const wxString& line : m_lines)
        text << line << m_lineEnd;
    // A missing last line end implies at least one line, so there is always one to remove.
    if (!m_endsWithLineEnd)
        text.RemoveLast(m_lineEnd.length());

    const wxScopedCharBuffer encoded = text.mb_str(wxCSConv(m_encoding));
    if (!text.empty() && encoded.length() == 0)
        return false;
    bytes.clear();
    if (hasByteOrderMark(m_byteOrderMark)) {
        size_t length = 0;
        const char* mark = wxConvAuto::GetBOMChars(m_byteOrderMark, &length);
        bytes.assign(mark, length);
    }
    // The length is given because UTF-16 and UTF-32 text contains zero bytes.
    bytes.append(encoded.data(), encoded.length());
    return true;
}
