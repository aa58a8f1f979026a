/*
 * Fills and keeps the three lists of a file chooser, drives, folders and files, from the runtime's
 * FileSystem service, and converts names between raw bytes, shown text and exact paths. Each list
 * reads the disk into local values first and assigns its members afterwards, so a read that throws
 * leaves the old rows standing; views are then told through notify and the program through the
 * Change callbacks. Folder and file rows are sorted by a case-folded key and then by native bytes.
 * Paths keep undecodable bytes as lone surrogates, which lets a row's path be turned back into the
 * name on disk.
 */
#include "lists.h"

#include "runtime_error.h"
#include "window.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

namespace forms {

namespace {

// Being [[noreturn]], it lets callers use it as a guard: the code after the check may rely on the
// index being valid.
[[noreturn]] void invalidPropertyValue()
{
    throw RuntimeError(QStringLiteral("Недопустимое значение свойства"));
}

// The text appended is the one the caller asked for, so the message shows the drive or path as it
// was entered.
[[noreturn]] void deviceUnavailable(const QString &text)
{
    throw RuntimeError(QStringLiteral("Устройство недоступно: ") + text);
}

// The service pointer may be null, so the lists fetch it through here on each use and get a
// RuntimeError instead of a null reference.
FileSystem &fileSystemOf(const Element &e)
{
    FileSystem *files = e.window().runtime().files;
    if (!files)
        throw RuntimeError(QStringLiteral("Файловая система недоступна"));
    return *files;
}

// Wildcard match of * and ? over a whole name; both sides already case-folded.
bool wildcardMatch(QStringView name, QStringView pattern)
{
    // starP is the last * seen and starN the name position where its run ends; on a mismatch that
    // run grows by one character and matching resumes after the *. With name "abcb" and pattern
    // "a*b", the * first takes nothing, b matches, the pattern ends too early, and the run grows
    // to "bc" before the last b matches. Going back to the latest * is enough, as an earlier one
    // need not take more.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up here; what is left of the pattern may only be stars, which match
    // nothing.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// The pattern's wildcards, case-folded once for the whole folder. The usual
// "*.ext" wildcards are matched as plain suffixes.
class CompiledPattern {
public:
    // "*.JPG; *.b?p" becomes the suffix ".jpg" and the wildcard "*.b?p". Blank parts are dropped,
    // so a pattern that is empty or holds only blanks and semicolons matches no name at all.
    explicit CompiledPattern(const QString &pattern)
    {
        for (const QString &part : pattern.split(u';', Qt::SkipEmptyParts)) {
            const QString wildcard = part.trimmed().toCaseFolded();
            if (wildcard.isEmpty())
                continue;
            // "*.*" is every name, with or without a dot, as on Windows.
            if (wildcard == QStringLiteral("*.*") || wildcard == QStringLiteral("*"))
                wildcards_ << QStringLiteral("*");
            else if (isSuffixWildcard(wildcard))
                suffixes_ << wildcard.mid(1);
            else
                wildcards_ << wildcard;
        }
    }

    // The name must already be case-folded, as the stored patterns are; a capital letter in it
    // would never match. One matching part is enough.
    bool matchesFolded(QStringView foldedName) const
    {
        return std::any_of(suffixes_.begin(), suffixes_.end(),
                   [&](const QString &s) { return foldedName.endsWith(s); })
            || std::any_of(wildcards_.begin(), wildcards_.end(),
                [&](const QString &w) { return wildcardMatch(foldedName, w); });
    }

private:
    // Only a leading * followed by literal text qualifies: "*.jpg" does, while "*.jp?" and "*a*"
    // need the full matcher.
    static bool isSuffixWildcard(QStringView wildcard)
    {
        return wildcard.startsWith(u'*') && !wildcard.mid(1).contains(u'*')
            && !wildcard.mid(1).contains(u'?');
    }

    QStringList suffixes_;
    QStringList wildcards_;
};

// The root "/" already ends in the separator and must not become "//".
QString withTrailingSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The separator is added before the prefix test so that "/mnt/ab" does not count as inside
// "/mnt/a".
bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(withTrailingSeparator(root));
}

// The case-folded form of a name, with a quick path for ASCII names.
QString foldedName(const QString &text)
{
    // The buffer is filled in place, one unit for one unit, which holds only for ASCII. The first
    // unit from 0x80 up abandons it and folds the whole text through Qt, where folding may follow
    // wider rules.
    QString folded(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = in[i];
        if (c >= 0x80)
            return text.toCaseFolded();
        out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    return folded;
}

// Case-insensitive order by a key folded once per entry, then by the raw
// bytes so that two names that look alike still have a fixed order.
template <typename Entry, typename BytesOf>
void sortByKeys(std::vector<Entry> &entries, const std::vector<QString> &keys, BytesOf bytesOf)
{
    // Indexes are sorted rather than entries, since keys is a parallel vector: keys[i] must belong
    // to entries[i] on entry. Afterwards keys is still in the old order and no longer lines up
    // with entries.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // "a.bmp" and "A.bmp" have equal keys, so their bytes decide: 0x41 sorts before 0x61 and
    // "A.bmp" comes first on every read.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int c = QStringView(keys[a]).compare(QStringView(keys[b]));
        return c != 0 ? c < 0 : bytesOf(entries[a]) < bytesOf(entries[b]);
    });
    // Entries are moved out only once sorting is over, because the comparison reads their bytes.
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

template <typename Entry, typename TextOf, typename BytesOf>
void sortByFoldedText(std::vector<Entry> &entries, TextOf textOf, BytesOf bytesOf)
{
    std::vector<QString> keys;
    keys.reserve(entries.size());
    for (const Entry &e : entries)
        keys.push_back(foldedName(textOf(e)));
    sortByKeys(entries, keys, bytesOf);
}

// --- UTF-8 with the bytes that are not UTF-8 kept apart ---------------------

template <typename InvalidByte> QString decodeUtf8(QByteArrayView bytes, InvalidByte invalidByte)
{
    // Most names are plain ASCII: one fast conversion.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return QString::fromLatin1(bytes);
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out += QChar(char16_t(lead));
            ++i;
            continue;
        }
        // A length left at 0 marks a byte that cannot start a sequence: a stray continuation byte,
        // or 0xF8 and above.
        int length = 0;
        char32_t code = 0, lowest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, lowest = 0x10000;
        }
        // The length is checked against the end first, so a sequence cut off by the end of the
        // name is never read past it.
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = p[i + k];
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF
        // are not UTF-8 either.
        valid = valid && code >= lowest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        // Only the lead byte is given up, and decoding resumes at the very next one. E2 82 41 thus
        // yields two invalid bytes and then "A"; skipping the whole expected length would swallow
        // the "A".
        if (!valid) {
            out += invalidByte(lead);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        i += length;
    }
    return out;
}

constexpr char16_t carriedByteBase = 0xDC00;

// Bytes below 0x80 always decode as ASCII, so only 0x80 to 0xFF are ever carried. A lone U+DC41 is
// therefore not a carried byte and gets replaced like other stray surrogates.
bool isCarriedByte(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Expects a code point that is not a surrogate; the caller sorts those out first. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

// Compiles the pattern on each call, which suits a single name; FileList::load compiles it once
// for a whole folder.
bool matchesPattern(const QString &name, const QString &pattern)
{
    return CompiledPattern(pattern).matchesFolded(name.toCaseFolded());
}

namespace {

// The characters that change the order in which the text around them is
// shown (marks, embeddings, overrides, isolates).
bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

// A name that holds a bidirectional control would be shown reordered: with
// U+202E "\u202Egpj.exe.bmp" reads as "pmb.exe.jpg". Each control is shown
// as its code instead, so that the name reads in the order it is stored.
QString withBidiControlsShown(QString text)
{
    if (std::none_of(
            text.cbegin(), text.cend(), [](QChar c) { return isBidiControl(c.unicode()); }))
        return text;
    // Each control grows from one character to eight, so the reserve covers two of them before the
    // text has to reallocate.
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar c : std::as_const(text)) {
        if (isBidiControl(c.unicode()))
            shown += QStringLiteral("<U+%1>").arg(int(c.unicode()), 4, 16, QChar(u'0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

} // namespace

// Decoding comes first, because the controls can only be recognised as characters, not as bytes.
// The result is for display: different invalid bytes all look the same in it, so it cannot be used
// to open the file.
QString readableName(QByteArrayView nativeName)
{
    return withBidiControlsShown(
        decodeUtf8(nativeName, [](unsigned char) { return QChar::ReplacementCharacter; }));
}

// Byte 0xFF that is not part of valid UTF-8 becomes U+DCFF. Bidirectional controls stay as they
// are, since the path has to lead back to the same name.
QString pathFromNativeName(QByteArrayView nativeName)
{
    return decodeUtf8(
        nativeName, [](unsigned char b) { return QChar(char16_t(carriedByteBase + b)); });
}

QByteArray nativeNameFromPath(QStringView path)
{
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // Pairs are tested before carried bytes, because the low half of a real pair may itself
        // lie in U+DC80 to U+DCFF. Decoding never yields a lone high surrogate, so a pair met here
        // is a real character.
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size()
            && QChar::isLowSurrogate(path[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (isCarriedByte(unit)) {
            out += char(unit - carriedByteBase);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, QChar::ReplacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// Going back to bytes turns the carried surrogates into invalid UTF-8 again, which readableName
// then shows as U+FFFD.
QString readablePath(QStringView path)
{
    return readableName(nativeNameFromPath(path));
}

// --- DriveList --------------------------------------------------------------

void DriveList::refresh()
{
    FileSystem &files = fileSystemOf(*this);
    drives_ = files.drives();
    // Both members are set before views are notified, so a view that asks for ListIndex finds the
    // new drive in the new list. Change is not raised here.
    drive_ = files.driveOf(files.currentFolder()).text;
    notify(Property::Items);
}

std::vector<forms::Drive>::const_iterator DriveList::find(const QString &text) const
{
    // An exact match anywhere in the list wins over one that differs in case, so two drives whose
    // texts differ only in case stay distinct. The iterator returned is void once drives_ is
    // assigned again.
    auto exact = std::find_if(
        drives_.begin(), drives_.end(), [&](const forms::Drive &d) { return d.text == text; });
    if (exact != drives_.end())
        return exact;
    return std::find_if(drives_.begin(), drives_.end(),
        [&](const forms::Drive &d) { return d.text.compare(text, Qt::CaseInsensitive) == 0; });
}

void DriveList::setDrive(const QString &textOrPath)
{
    // A drive text that also looks like an absolute path is taken as the listed drive, not looked
    // up as a path.
    FileSystem &files = fileSystemOf(*this);
    // A path stands for the drive that holds it.
    const bool isPath = QDir::isAbsolutePath(textOrPath) && find(textOrPath) == drives_.end();
    const QString text = isPath ? files.driveOf(textOrPath).text : textOrPath;
    if (text.isEmpty())
        deviceUnavailable(textOrPath);
    // The list is read again only when the drive is missing from it. The search must then be
    // repeated, as the old iterator pointed into the replaced vector.
    auto listed = find(text);
    if (listed == drives_.end()) {
        // A volume mounted since the list was read.
        drives_ = files.drives();
        notify(Property::Items);
        listed = find(text);
        if (listed == drives_.end())
            deviceUnavailable(textOrPath);
    }
    if (listed->text == drive_)
        return;
    // Stores the list's own spelling rather than the caller's, because ListIndex compares exactly;
    // it also makes a request differing only in case count as no change.
    drive_ = listed->text;
    notify(Property::ListIndex);
    if (Change)
        Change();
}

int16_t DriveList::ListIndex() const
{
    for (size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i].text == drive_)
            return int16_t(i);
    }
    return -1;
}

// --- DirList ----------------------------------------------------------------

// A drive text is that drive's current folder; anything else must be a full
// path. A bare word that names no drive (one unplugged since the drive list
// was read) is not taken as a folder of the current one.
QString DirList::resolve(const QString &pathOrDrive) const
{
    // The drives are read afresh instead of taken from a DriveList, so a volume that has just
    // appeared or gone is judged by its present state.
    FileSystem &files = fileSystemOf(*this);
    const std::vector<forms::Drive> drives = files.drives();
    auto drive = std::find_if(
        drives.begin(), drives.end(), [&](const forms::Drive &d) { return d.text == pathOrDrive; });
    if (drive == drives.end()) {
        drive = std::find_if(drives.begin(), drives.end(), [&](const forms::Drive &d) {
            return d.text.compare(pathOrDrive, Qt::CaseInsensitive) == 0;
        });
    }
    if (drive != drives.end())
        return files.currentFolderOfDrive(*drive);
    if (!QDir::isAbsolutePath(pathOrDrive))
        deviceUnavailable(pathOrDrive);
    // Cleaning drops a trailing slash and resolves "..", so that setPath recognises "/a/b/" as the
    // "/a/b" already shown.
    return QDir::cleanPath(pathOrDrive);
}

void DirList::setPath(const QString &pathOrDrive)
{
    const QString path = resolve(pathOrDrive);
    if (path == path_ && !entries_.empty())
        return;
    // Reading happens before any member changes; an exception here leaves path, rows and views as
    // they were.
    std::vector<DirEntry> rows = read(path);

    QString previousPath = std::exchange(path_, path);
    std::vector<DirEntry> previousRows = std::exchange(entries_, std::move(rows));
    notify(Property::Items);
    if (!Change)
        return;
    // Change runs with the new folder already in place, so handlers can read Path. If one throws,
    // the old path and rows return, views are notified a second time, and the exception goes on to
    // the caller of setPath.
    try {
        Change();
    } catch (...) {
        path_ = std::move(previousPath);
        entries_ = std::move(previousRows);
        notify(Property::Items);
        throw;
    }
}

void DirList::refresh()
{
    if (path_.isEmpty())
        return;
    std::vector<DirEntry> rows = read(path_);
    const auto same = [](const DirEntry &a, const DirEntry &b) {
        return a.path == b.path && a.text == b.text && a.depth == b.depth && a.open == b.open;
    };
    // Views are notified only if some row differs in a field or the number of rows changed;
    // repeated refreshes of an unchanged folder stay silent.
    if (std::equal(rows.begin(), rows.end(), entries_.begin(), entries_.end(), same))
        return;
    entries_ = std::move(rows);
    notify(Property::Items);
}

std::vector<DirEntry> DirList::read(const QString &path) const
{
    FileSystem &files = fileSystemOf(*this);
    std::vector<FolderEntry> subfolders = files.folders(path);
    std::vector<DirEntry> rows;

    // Ancestors from the drive's root down, then the folder itself.
    const forms::Drive drive = files.driveOf(path);
    // For "/media/usb/a/b" on a drive rooted at "/media/usb", the rows are the root at depth 0, a
    // at 1, b at 2 and the subfolders at 3. If the drive's root does not hold the path, the rows
    // start at "/".
    const QString root = isInside(path, drive.rootPath) ? drive.rootPath : QStringLiteral("/");
    rows.push_back({ readablePath(root), root, 0, true });
    QString walked = root;
    int depth = 1;
    for (const QString &part : path.mid(root.size()).split(u'/', Qt::SkipEmptyParts)) {
        walked = withTrailingSeparator(walked) + part;
        rows.push_back({ readablePath(part), walked, depth++, true });
    }

    sortByFoldedText(
        subfolders, [](const FolderEntry &f) -> const QString & { return f.text; },
        [](const FolderEntry &f) -> const QByteArray & { return f.nativeName; });
    const QString prefix = withTrailingSeparator(path);
    // Taken before the loop, while the last row is still the folder itself; afterwards back()
    // would be a subfolder.
    const int childDepth = rows.back().depth + 1;
    for (const FolderEntry &f : subfolders) {
        // The path is built from the native bytes, not from the shown text, whose replacement
        // characters could not lead back to the folder.
        const QString name = f.nativeName.isEmpty() ? f.text : pathFromNativeName(f.nativeName);
        rows.push_back({ f.text, prefix + name, childDepth, false });
    }
    return rows;
}

// --- FileList ---------------------------------------------------------------

void FileList::setPath(const QString &path)
{
    // load throws before PathChange is reached, so handlers run only for a folder that was read.
    // Setting the same path again still reads it and raises the event.
    load(QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : path, pattern_, hidden_);
    if (PathChange)
        PathChange();
}

void FileList::setPattern(const QString &pattern)
{
    // Without a path there is nothing to read; the pattern is kept for the first setPath, which
    // passes it to load.
    if (path_.isEmpty())
        pattern_ = pattern;
    else
        load(path_, pattern, hidden_);
    if (PatternChange)
        PatternChange();
}

void FileList::setHidden(bool v)
{
    if (v == hidden_)
        return;
    if (path_.isEmpty())
        hidden_ = v;
    else
        load(path_, pattern_, v);
}

// No entry is kept here, so the current place is lost and ListIndex becomes -1, unlike in refresh.
void FileList::reread()
{
    if (!path_.isEmpty())
        load(path_, pattern_, hidden_);
}

void FileList::refresh()
{
    if (path_.isEmpty())
        return;
    const int16_t before = listIndex_;
    // Copies are taken because load replaces entries_ before it looks up the kept entry: a pointer
    // into the old vector would dangle by then.
    const std::vector<FolderEntry> previous = entries_;
    std::optional<FolderEntry> current;
    if (listIndex_ >= 0)
        current = entries_[size_t(listIndex_)];
    load(path_, pattern_, hidden_, current ? &*current : nullptr);
    const auto same = [](const FolderEntry &a, const FolderEntry &b) {
        return a.nativeName == b.nativeName && a.text == b.text;
    };
    if (!std::equal(entries_.begin(), entries_.end(), previous.begin(), previous.end(), same))
        notify(Property::Items);
    else if (listIndex_ != before)
        notify(Property::ListIndex);
}

void FileList::load(
    const QString &path, const QString &pattern, bool hidden, const FolderEntry *keep)
{
    std::vector<FolderEntry> all = fileSystemOf(*this).files(path);
    // Entries are compared by native name, since two different names may be shown as the same
    // text.
    const bool keptGone = keep
        && std::none_of(all.begin(), all.end(),
            [keep](const FolderEntry &e) { return e.nativeName == keep->nativeName; });
    // The vanished entry joins before filtering and sorting, so it lands at its usual place
    // between its neighbours.
    if (keptGone)
        all.push_back(*keep);
    const CompiledPattern wildcards(pattern);
    // Each name is folded once, for the match and for the sort.
    std::vector<FolderEntry> kept;
    std::vector<QString> keys;
    kept.reserve(all.size());
    keys.reserve(all.size());
    for (FolderEntry &entry : all) {
        if (!hidden && entry.hidden)
            continue;
        QString folded = foldedName(entry.text);
        if (wildcards.matchesFolded(folded)) {
            // A name and its key are added together; sortByKeys relies on the two vectors matching
            // position by position.
            kept.push_back(std::move(entry));
            keys.push_back(std::move(folded));
        }
    }
    sortByKeys(kept, keys, [](const FolderEntry &f) -> const QByteArray & { return f.nativeName; });
    // Counted after sorting, so the entries cut are the last in order: 40000 matches leave 32767
    // listed and 7233 omitted.
    omitted_ = std::max<qint64>(0, qint64(kept.size()) - maxEntries);
    if (omitted_ > 0)
        kept.resize(maxEntries);
    // Members change only from here on, after the folder has been read, filtered and sorted.
    path_ = path;
    pattern_ = pattern;
    hidden_ = hidden;
    entries_ = std::move(kept);
    // The kept entry can still miss the list, for instance when it sorts past the limit; the index
    // is then -1 and currentGone_ stays false.
    listIndex_ = keep ? indexOf(keep->nativeName) : int16_t(-1);
    currentGone_ = keptGone && listIndex_ >= 0;
    // A refresh tells the views itself, only what changed.
    if (!keep)
        notify(Property::Items);
}

void FileList::setListIndex(int16_t index)
{
    if (index < -1 || index >= ListCount())
        invalidPropertyValue();
    // With A, B, C listed and B gone but current at 1, asking for C at 2 erases B and makes the
    // index 1, where C now stands. Asking for A or for -1 needs no shift. Views get Items, since
    // rows moved as well.
    if (currentGone_ && index != listIndex_) {
        // The entry kept for a file that has gone leaves the list with the
        // current place: the one asked for keeps its entry.
        entries_.erase(entries_.begin() + listIndex_);
        if (index > listIndex_)
            --index;
        currentGone_ = false;
        listIndex_ = index;
        notify(Property::Items);
        return;
    }
    listIndex_ = index;
    notify(Property::ListIndex);
}

// Throws for a position outside the list, whereas nativeName answers the same case with an empty
// name.
QString FileList::List(int index) const
{
    if (index < 0 || size_t(index) >= entries_.size())
        invalidPropertyValue();
    return entries_[size_t(index)].text;
}

// The cast cannot overflow, because load never leaves more than maxEntries rows.
int16_t FileList::indexOf(const QByteArray &nativeName) const
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].nativeName == nativeName)
            return int16_t(i);
    }
    return -1;
}

QString FileList::FileName() const
{
    return listIndex_ >= 0 ? entries_[size_t(listIndex_)].text : QString();
}

QByteArray FileList::nativeFileName() const
{
    return listIndex_ >= 0 ? entries_[size_t(listIndex_)].nativeName : QByteArray();
}

QByteArray FileList::nativeName(int index) const
{
    return index >= 0 && index < ListCount() ? entries_[size_t(index)].nativeName : QByteArray();
}

void FileList::press(int index, const MouseArgs &args)
{
    // The index is checked here first, as setListIndex would throw for a press below the last row
    // and would clear the current entry for -1. MouseDown is raised in either case.
    if (index >= 0 && index < ListCount())
        setListIndex(int16_t(index));
    if (MouseDown)
        MouseDown(args);
}

} // namespace forms
