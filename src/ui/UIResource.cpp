// CResourceManager: skin folder, resource index and language texts.
#include "ui/UIResource.h"

#include <QFile>
#include <QXmlStreamReader>
#include <iostream>

#include "ui/UIControlPrivate.h"
#include "ui/UIManager.h"

namespace {

// Only a leading slash marks a path as absolute; callers pass paths with backslashes already
// turned to slashes.
bool IsAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// Opens an XML file for reading; writes the one-line reason when it cannot.
bool OpenXml(const std::string& path, QFile& file) {
    file.setFileName(ToQString(path));
    if (file.open(QIODevice::ReadOnly)) return true;
    std::cerr << "ui: cannot open " << path << "\n";
    return false;
}

// Writes file:line:column: reason, using the reader's error position.
void ReportXmlError(const std::string& path, const QXmlStreamReader& xml) {
    std::cerr << "ui: " << path << ":" << xml.lineNumber() << ":" << xml.columnNumber() << ": "
              << xml.errorString().toStdString() << "\n";
}

}  // namespace

// Every backslash becomes a slash, e.g. "skin\main.xml" gives "skin/main.xml".
std::string NormalizeSlashes(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

CResourceManager& CResourceManager::Instance() {
    static CResourceManager instance;
    return instance;
}

// Appends a trailing slash so ResolvePath can simply concatenate, e.g. "res\skin" becomes
// "res/skin/"; an empty folder stays empty.
void CResourceManager::SetResourcePath(std::string_view folder) {
    m_resourcePath = NormalizeSlashes(folder);
    if (!m_resourcePath.empty() && m_resourcePath.back() != '/') m_resourcePath += '/';
}

// Every Xml element at any depth, with its name matched case-insensitively, maps id to path; a
// repeated id keeps the last path. The index file itself resolves through the old index, and on a
// parse error the old index stays.
bool CResourceManager::LoadResource(std::string_view indexFile, std::string_view) {
    const std::string path = ResolvePath(indexFile);
    QFile file;
    if (!OpenXml(path, file)) return false;
    std::map<std::string, std::string, std::less<>> index;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name().compare(QLatin1String("Xml"), Qt::CaseInsensitive) != 0) continue;
        const auto attrs = xml.attributes();
        const std::string id = FromQString(attrs.value("id").toString());
        const std::string target = FromQString(attrs.value("path").toString());
        if (!id.empty()) index[id] = NormalizeSlashes(target);
    }
    if (xml.hasError()) {
        ReportXmlError(path, xml);
        return false;
    }
    m_xmlIndex = std::move(index);
    return true;
}

std::string CResourceManager::GetXmlPath(std::string_view id) const {
    const auto it = m_xmlIndex.find(id);
    return it == m_xmlIndex.end() ? std::string() : it->second;
}

// An indexed id wins; otherwise the argument is taken as a file name. Absolute paths return
// unchanged, and the rest get the resource folder prefixed.
std::string CResourceManager::ResolvePath(std::string_view fileOrId) const {
    std::string file = GetXmlPath(fileOrId);
    if (file.empty()) file = NormalizeSlashes(fileOrId);
    if (IsAbsolute(file)) return file;
    return m_resourcePath + file;
}

// On success all texts are replaced, including those added with AddText; a parse error keeps the
// old ones.
bool CResourceManager::LoadLanguage(std::string_view file) {
    const std::string path = ResolvePath(file);
    QFile qfile;
    if (!OpenXml(path, qfile)) return false;
    std::map<std::string, std::string, std::less<>> texts;
    QXmlStreamReader xml(&qfile);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name().compare(QLatin1String("Text"), Qt::CaseInsensitive) != 0) continue;
        const auto attrs = xml.attributes();
        const std::string key = FromQString(attrs.value("key").toString());
        if (!key.empty()) texts[key] = FromQString(attrs.value("value").toString());
    }
    if (xml.hasError()) {
        ReportXmlError(path, xml);
        return false;
    }
    m_texts = std::move(texts);
    return true;
}

void CResourceManager::AddText(std::string_view key, std::string_view text) {
    m_texts[std::string(key)] = text;
}

// Falls back to the key itself, so an untranslated key shows as its own text.
std::string CResourceManager::GetText(std::string_view key, std::string_view type) const {
    return FindText(key, type).value_or(std::string(key));
}

// Language texts come first, then the query object; an empty answer counts as no answer.
std::optional<std::string> CResourceManager::FindText(std::string_view key,
                                                      std::string_view type) const {
    if (const auto it = m_texts.find(key); it != m_texts.end()) return it->second;
    if (m_query) {
        std::string answer = m_query->QueryControlText(key, type);
        if (!answer.empty()) return answer;
    }
    return std::nullopt;
}

// Looks only at the language table and never asks the query object.
std::optional<std::string> CResourceManager::FindLanguageText(std::string_view key) const {
    if (const auto it = m_texts.find(key); it != m_texts.end()) return it->second;
    return std::nullopt;
}

// Reloads the texts of every live manager's tree.
void CResourceManager::ReloadText() {
    CPaintManagerUI::ForEachManager([](CPaintManagerUI& pm) {
        if (CControlUI* root = pm.GetRoot()) root->ReloadText();
    });
}

// The resource folder is kept; the index, texts, language and query object are cleared.
void CResourceManager::Release() {
    m_xmlIndex.clear();
    m_texts.clear();
    m_language.clear();
    m_query = nullptr;
}
