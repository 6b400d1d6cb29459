/*
 * Reads a skin document or text through a SAX reader and hands its elements to registered start
 * and end handlers, resolving definitions, macros, templates and repeats on the way. ParseFile and
 * ParseText each frame one pass with BeginParsing and EndParsing; a document included within the
 * pass shares its macros, definitions and limits. The XML callbacks lead to OnElementStart and
 * OnElementEnd, which apply the limits and then dispatch. An end has to take the same branch as
 * its start, because the depth counters, template uses and local variables are unwound by the
 * ends.
 */
#include "SkinEngine/reader/SkinParser.h"

#include "SkinEngine/reader/DocumentFile.h"
#include "SkinEngine/reader/Expansion.h"
#include "SkinEngine/reader/ReaderLimits.h"
#include "SkinEngine/reader/StackMark.h"
#include "SkinEngine/reader/XMLLibrary.h"
#include "SkinEngine/reader/XMLNamedAttributes.h"
#include "foundation/core/ClassicLocale.h"
#include "foundation/system/FilePath.h"
#include "foundation/system/SystemFolders.h"
#include "serialization/Serializers.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace Tavrel {
namespace AppEngine {

namespace {

// The document's directory: everything up to and including its last "/".
void DirectoryOf(const char* path, Core::CCharString& directory)
{
    System::CFilePath file(path);
    directory.Attach(file.GetDirectory());
}

// A relative path is joined to the process's working folder (unchanged
// when that cannot be read).
void MakeAbsoluteToWorkingFolder(System::CFilePath& file)
{
    if (file.IsAbsolute())
        return;
    // With a null buffer getcwd allocates the text with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> folder(::getcwd(nullptr, 0), &std::free);
    if (folder != nullptr)
    {
        file.MakeAbsolute(folder.get());
        file.Normalize();
    }
}

// "\" becomes "/" and runs of "/" collapse.
void NormalizePath(const char* path, Core::CCharString& normalized)
{
    System::CFilePath file(path);
    file.Normalize();
    normalized = file;
}

// Sets a built-in define from a folder function; an absent folder gives
// an empty text.
void SetFolderDefine(Containers::CNamedAttributes& macros, const char* name, void (*folder)(char**))
{
    // The folder function hands over an array that is deleted below; for an absent folder the
    // pointer is null and the delete does nothing.
    char* path = nullptr;
    folder(&path);
    macros.SetValue(name, path != nullptr ? path : "");
    delete[] path;
}

// The chain of definitions resolved for one element belongs to that
// element: a dispatch that does not come from a definition starts a chain
// of its own and gives the outer one back when it ends.
class CDefinitionChainScope
{
public:
    CDefinitionChainScope(std::vector<Core::CCharString>& chain, bool continued)
        : m_chain(chain), m_continued(continued)
    {
        // The swap leaves an empty chain for this element and parks the outer one. The same swap
        // in the destructor brings it back however the dispatch ends, an exception included.
        if (!m_continued)
            m_outer.swap(m_chain);
    }
    ~CDefinitionChainScope()
    {
        if (!m_continued)
            m_outer.swap(m_chain);
    }
    CDefinitionChainScope(const CDefinitionChainScope&) = delete;
    CDefinitionChainScope& operator=(const CDefinitionChainScope&) = delete;

private:
    std::vector<Core::CCharString>& m_chain;
    std::vector<Core::CCharString> m_outer;
    bool m_continued;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction, registry, configuration

CSkinParser::CSkinParser(Core::IMessageLog* log)
    : m_limitedLog(log),
      m_log(&m_limitedLog),
      m_defines(m_log),
      m_templateRecorder("TEMPLATE", "TEMPLATE_INNER_CONTENT", m_log),
      m_repeatRecorder("REPEAT", nullptr, m_log),
      m_elementStartsLimit(kMaxElementStarts)
{
    RegisterPreProcessorElements();
}

CSkinParser::~CSkinParser()
{
    // What a replay without a pass (a collection item's) held back.
    m_limitedLog.Flush();
    m_fileCache.clear();
    ClearHandlers();
    DeleteTemplateUses(0);
    m_contentRecorder.reset();
    // Still set when a pass was begun and not ended; the thread gets its own locale back then. The
    // same holds for the library below.
    if (m_savedLocale != nullptr)
        uselocale(m_savedLocale);
    if (m_libraryAcquired)
        ReleaseXMLLibrary();
}

void CSkinParser::ClearHandlers()
{
    // The maps own both the handlers and the key texts, which are copies made on adding. Clearing
    // a map frees neither, so they are deleted one by one first.
    for (CStartHandlers::value_type& entry : m_startHandlers)
    {
        delete entry.second;
        delete[] entry.first;
    }
    m_startHandlers.clear();
    for (CEndHandlers::value_type& entry : m_endHandlers)
    {
        delete entry.second;
        delete[] entry.first;
    }
    m_endHandlers.clear();
}

// Takes over the handler in every case: with a null name it is deleted at once, and a handler
// already registered under the name is deleted and replaced. Registering a built-in element's name
// therefore overrides that element until Reset.
bool CSkinParser::AddElementStartHandler(const char* name, IStartHandler* handler)
{
    if (name == nullptr)
    {
        delete handler;
        return false;
    }
    const CStartHandlers::iterator found = m_startHandlers.find(name);
    if (found != m_startHandlers.end())
    {
        // The key text outlives the erase, because the map may still read the key while it removes
        // the entry.
        const char* key = found->first;
        delete found->second;
        m_startHandlers.erase(found);
        delete[] key;
    }
    m_startHandlers.emplace(Core::CCharString::DuplicateText(name), handler);
    return true;
}

// Follows the same rules as AddElementStartHandler. The two tables are separate, so replacing an
// element's end handler leaves its start handler in place.
bool CSkinParser::AddElementEndHandler(const char* name, IEndHandler* handler)
{
    if (name == nullptr)
    {
        delete handler;
        return false;
    }
    const CEndHandlers::iterator found = m_endHandlers.find(name);
    if (found != m_endHandlers.end())
    {
        const char* key = found->first;
        delete found->second;
        m_endHandlers.erase(found);
        delete[] key;
    }
    m_endHandlers.emplace(Core::CCharString::DuplicateText(name), handler);
    return true;
}

// Drops added and overriding handlers alike and puts the built-in ones back. Macros, definitions
// and templates stay as they are.
void CSkinParser::Reset()
{
    ClearHandlers();
    RegisterPreProcessorElements();
}

// INCLUDE, INCLUDE_ONCE, VARIABLE and LOCAL_VARIABLE get no end handler; their ends just lower the
// depth in DispatchEnd. Names in the start table are also the ones DispatchStart refuses to
// redefine.
void CSkinParser::RegisterPreProcessorElements()
{
    typedef Core::TArgReturnCommand<CSkinParser, bool, const Containers::IConstNamedAttributes&> CStart;
    typedef Core::TReturnCommand<CSkinParser, bool> CEnd;
    AddElementStartHandler("INCLUDE", new CStart(this, &CSkinParser::OnInclude));
    AddElementStartHandler("INCLUDE_ONCE", new CStart(this, &CSkinParser::OnIncludeOnce));
    AddElementStartHandler("DEFINE", new CStart(this, &CSkinParser::OnDefineStart));
    AddElementEndHandler("DEFINE", new CEnd(this, &CSkinParser::OnDefineEnd));
    AddElementStartHandler("UNDEFINE", new CStart(this, &CSkinParser::OnUndefineStart));
    AddElementEndHandler("UNDEFINE", new CEnd(this, &CSkinParser::OnUndefineEnd));
    AddElementStartHandler("TEMPLATE", new CStart(this, &CSkinParser::OnTemplateStart));
    AddElementEndHandler("TEMPLATE", new CEnd(this, &CSkinParser::OnTemplateEnd));
    AddElementStartHandler("VARIABLE", new CStart(this, &CSkinParser::OnVariable));
    AddElementStartHandler("LOCAL_VARIABLE", new CStart(this, &CSkinParser::OnLocalVariable));
    AddElementStartHandler("REPEAT", new CStart(this, &CSkinParser::OnRepeatStart));
    AddElementEndHandler("REPEAT", new CEnd(this, &CSkinParser::OnRepeatEnd));
}

void CSkinParser::SetRootElementName(const char* name)
{
    m_rootElementName = name;
}

void CSkinParser::Log(int type, const Core::CCharString& text) const
{
    if (m_log != nullptr)
        m_log->Log(type, text.GetString(), 0);
}

std::int32_t CSkinParser::GetCurrentLineNumber() const
{
    // Gives 0 when there is no locator, as after EndParsing.
    return m_locator != nullptr ? static_cast<std::int32_t>(m_locator->getLineNumber()) : 0;
}

std::int32_t CSkinParser::GetCurrentColumnNumber() const
{
    return m_locator != nullptr ? static_cast<std::int32_t>(m_locator->getColumnNumber()) : 0;
}

// ---------------------------------------------------------------------------
// Passes

bool CSkinParser::BeginParsing()
{
    bool ok = true;
    // A library still held from an earlier begin is not acquired again, so that the single release
    // in EndParsing balances it.
    if (!m_libraryAcquired)
    {
        m_libraryAcquired = AcquireXMLLibrary();
        if (!m_libraryAcquired)
        {
            // The set-up goes on after this failure: ParseFile and ParseText call EndParsing
            // whatever the result, and it expects state that has been reset.
            Log(Core::IMessageLog::kError, "Unknown internal error");
            ok = false;
        }
    }
    if (m_libraryAcquired && m_transcoder == nullptr)
        m_transcoder = CreateUTF8Transcoder();

    m_repeatRecorder.Clear();
    ClearRepeatState();
    m_includedOnce.clear();
    m_rootSeen = false;
    m_insideDefine = false;
    m_insideUndefine = false;
    m_recordingTemplate = false;
    m_elementDepth = 0;
    m_success = true;

    m_documents.clear();
    m_definitionChain.clear();
    m_resolvingDefinition = false;
    m_openElements = 0;
    m_skippedElements = 0;
    m_openElementsReported = false;
    m_elementStarts = 0;
    m_stopped = false;

    // The macros are not cleared here but in EndParsing, so these values are set on top of
    // whatever the macros already hold.
    m_macros.SetValue("_SYSTEM_TYPE_", "Mac");
    m_macros.SetValue("_PROCESSOR_ARCHITECTURE_", "x86");
    SetFolderDefine(m_macros, "_PROGRAM_FILES_PATH_", &System::GetApplicationsFolder);
    SetFolderDefine(m_macros, "_PROGRAM_FILES_PATH_X86_", &System::GetApplicationsFolderX86);
    SetFolderDefine(m_macros, "_PROGRAM_FILES_PATH_X64_", &System::GetApplicationsFolderX64);
    SetFolderDefine(m_macros, "_USER_DOCUMENTS_PATH_", &System::GetUserDocumentsFolder);

    // Numbers in attribute values always use "." whatever the process
    // locale; only this thread switches, so other threads keep theirs.
    const locale_t classic = Core::GetClassicLocale();
    // The locale is saved once. A second begin without an end would otherwise record the classic
    // locale as the one to restore.
    if (classic != nullptr && m_savedLocale == nullptr)
        m_savedLocale = uselocale(classic);
    return ok;
}

void CSkinParser::EndParsing()
{
    m_limitedLog.Flush();
    // Paused template uses refer to their templates: they go first.
    DeleteTemplateUses(0);
    m_defines.Clear();
    m_templateRecorder.Clear();
    m_repeatRecorder.Clear();
    ClearRepeatState();
    m_macros.Clear();
    m_includedOnce.clear();
    // Its entries are bare pointers to the template uses deleted above, so it has to be emptied
    // along with them.
    m_expansions.clear();
    m_localVariables.clear();
    m_rootSeen = false;
    m_insideDefine = false;
    m_insideUndefine = false;
    m_recordingTemplate = false;
    m_rootDirectory.Clear();
    m_elementDepth = 0;
    m_locator = nullptr;
    m_documents.clear();
    m_definitionChain.clear();
    m_openElements = 0;
    m_skippedElements = 0;

    // The transcoder was made by the XML library and has to go before the library is released.
    delete m_transcoder;
    m_transcoder = nullptr;
    if (m_libraryAcquired)
    {
        ReleaseXMLLibrary();
        m_libraryAcquired = false;
    }
    if (m_savedLocale != nullptr)
    {
        uselocale(m_savedLocale);
        m_savedLocale = nullptr;
    }
}

void CSkinParser::ClearRepeatState()
{
    m_repeatCount = 0;
    m_repeatStart = 0;
    m_repeatIndexList.Clear();
    m_repeatIndexName.Clear();
    m_repeatRecording = false;
}

// The callers drop the expansion entries of the deleted instances.
void CSkinParser::DeleteTemplateUses(std::size_t keep)
{
    // Works from the back, so inner uses go before those around them. Each is taken off the list
    // before it is deleted, and a null entry, left by a finished or refused use, needs no special
    // case.
    while (m_templateUses.size() > keep)
    {
        IParsedTemplateInstance* instance = m_templateUses.back();
        m_templateUses.pop_back();
        delete instance;
    }
}

bool CSkinParser::ParseFile(const char* path)
{
    bool result = false;
    if (BeginParsing())
    {
        System::CFilePath file(path);
        file.Normalize();
        // A root directory set before the pass comes first; the working folder serves when there
        // is none or when it is relative itself.
        if (!file.IsAbsolute() && m_rootDirectory.GetLength() > 0)
            file.MakeAbsolute(m_rootDirectory.GetString());
        // The root directory is absolute: the paths resolved against it go
        // on to readers of their own (sub-skins, collection items) that
        // resolve them against the same root again, which must change
        // nothing.
        MakeAbsoluteToWorkingFolder(file);
        // From here on the document's own directory is the root. For /skins/a/main.xml it is
        // /skins/a/, so the attribute value img/x.png resolves to /skins/a/img/x.png, in included
        // documents as well.
        DirectoryOf(file.GetString(), m_rootDirectory);
        result = ReadDocumentFile(file.GetString());
    }
    EndParsing();
    return result;
}

bool CSkinParser::ParseText(const char* text)
{
    bool result = false;
    // A null text still goes through a begin and an end, and gives false. A text has no file, so
    // the root directory and the file macros are left alone.
    if (BeginParsing() && text != nullptr)
    {
        const std::size_t length = std::strlen(text);
        if (length > kMaxDocumentBytes)
            Log(Core::IMessageLog::kError, "Skin text larger than 8 MiB");
        else
            result = ParseBytes(text, length, "");
    }
    EndParsing();
    return result;
}

// Called when a document starts and again when it is done, so that _FILE_ and _DIR_ name the
// including document once more after an included one.
void CSkinParser::SetFileMacros()
{
    System::CFilePath file(m_currentFile.GetString());
    file.Normalize();
    Core::CCharString directory;
    DirectoryOf(file.GetString(), directory);
    m_macros.SetValue("_FILE_", file.GetString());
    m_macros.SetValue("_DIR_", directory.GetString());
}

bool CSkinParser::ReadDocumentFile(const char* path)
{
    // These three belong to the document being read. They are kept on the call stack, so a
    // document read from within another gives them back at the end.
    const Core::CCharString savedFile(m_currentFile);
    const xercesc::Locator* savedLocator = m_locator;
    xercesc::SAX2XMLReader* savedReader = m_reader;

    NormalizePath(path, m_currentFile);
    SetFileMacros();
    bool result = false;
    if (!FileExists(m_currentFile.GetString()))
    {
        Core::CCharString text(m_currentFile);
        text.Append(": file does not exist");
        Log(Core::IMessageLog::kError, text);
    }
    else
    {
        std::string bytes;
        const EDocumentRead read = ReadDocumentBytes(m_currentFile.GetString(), bytes);
        if (read != EDocumentRead::kRead)
        {
            Core::CCharString text(m_currentFile);
            text.Append(": ");
            text.Append(DescribeDocumentRead(read));
            Log(Core::IMessageLog::kError, text);
        }
        else
        {
            // The stack of files being parsed, the innermost last. ParseBytes catches what is
            // thrown while it parses, so the pop is reached after a failure too.
            m_documents.push_back(m_currentFile);
            result = ParseBytes(bytes.data(), bytes.size(), m_currentFile.GetString());
            m_documents.pop_back();
        }
    }

    // ParseBytes leaves m_reader null, because its reader is a local object; the including
    // document needs its own one back.
    m_reader = savedReader;
    m_currentFile = savedFile;
    m_locator = savedLocator;
    SetFileMacros();
    return result;
}

bool CSkinParser::ParseBytes(const char* bytes, std::size_t count, const char* systemId)
{
    // What an aborted document leaves open is closed here, so that the
    // document that included it goes on from a consistent state.
    const std::size_t templateUses = m_templateUses.size();
    const std::size_t expansions = m_expansions.size();
    const std::int32_t elementDepth = m_elementDepth;
    const int openElements = m_openElements;
    const int skippedElements = m_skippedElements;
    bool aborted = false;
    try
    {
        CSecureXMLReader reader;
        xercesc::SAX2XMLReader& xml = reader.Get();
        m_reader = &xml;
        xml.setContentHandler(this);
        xml.setErrorHandler(this);
        xml.setEntityResolver(this);
        Core::CCharString id(systemId);
        XMLCh* bufferId = xercesc::XMLString::transcode(id.GetString());
        // The last argument tells the source not to adopt the bytes: they stay the caller's and
        // have to last until parsing ends. The source keeps a copy of the id, which is why the
        // transcoded one can be released at once.
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), count, bufferId, false);
        xercesc::XMLString::release(&bufferId);
        // Read token by token, so that a pass that reached its limits stops
        // without unwinding through the library.
        xercesc::XMLPScanToken token;
        bool reading = xml.parseFirst(source, token);
        while (reading && !m_stopped)
            reading = xml.parseNext(token);
        // A document that ended (or failed) has closed its token; one left
        // in the middle is closed here.
        if (reading)
            xml.parseReset(token);
        m_reader = nullptr;
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        Log(Core::IMessageLog::kError, "Out of memory");
        aborted = true;
    }
    catch (...)
    {
        Log(Core::IMessageLog::kError, "Internal error");
        aborted = true;
    }
    if (aborted)
    {
        m_reader = nullptr;
        m_success = false;
        // Takes back what this document opened and no more. With three uses open before it and
        // five at the abort, the last two are deleted and the outer three stay.
        DeleteTemplateUses(templateUses);
        // Without the test, resize would fill the list up with nulls if it were already shorter
        // than at the start.
        if (m_expansions.size() > expansions)
            m_expansions.resize(expansions);
        m_elementDepth = elementDepth;
        m_openElements = openElements;
        m_skippedElements = skippedElements;
        m_resolvingDefinition = false;
        // Has to follow the restored depth, since it removes the variables declared deeper than
        // that.
        ReleaseLocalVariables();
        return false;
    }
    // The flag covers the whole pass, so an included document also gives false when an error came
    // before it.
    return m_success;
}

// Remembers both answers under the path as given, absence included. A file that appears or
// disappears later goes unnoticed until ClearFileCache, because EndParsing keeps the cache.
bool CSkinParser::FileExists(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    const Core::CCharString key(path);
    const CFileCache::const_iterator found = m_fileCache.find(key);
    if (found != m_fileCache.end())
        return found->second;
    const bool exists = System::CFilePath::Exists(path);
    m_fileCache.emplace(key, exists);
    return exists;
}

void CSkinParser::ClearFileCache()
{
    m_fileCache.clear();
}

// ---------------------------------------------------------------------------
// The XML library's callbacks

void CSkinParser::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qualifiedName,
                               const xercesc::Attributes& attributes)
{
    if (m_stopped)
        return;
    // Inside a subtree skipped for its depth nothing is read: the element
    // only counts, as OnElementStart would count it.
    if (m_skippedElements > 0)
    {
        if (CountElementStart())
            SkipElement(nullptr);
        return;
    }
    TranscodeToUTF8(qualifiedName, m_transcoder, m_currentElementName);
    CXMLNamedAttributes set(m_transcoder);
    const XMLSize_t count = attributes.getLength();
    // The values are copied into a set of the parser's own, because the dispatch changes them when
    // it applies definitions and expands macros.
    for (XMLSize_t i = 0; i < count; ++i)
        set.SetXMLValue(attributes.getQName(i), attributes.getValue(i));
    // A copy, because m_currentElementName is overwritten by the elements of any document that is
    // read while this one is being dispatched.
    const Core::CCharString name(m_currentElementName);
    OnElementStart(name.GetString(), set);
}

void CSkinParser::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qualifiedName)
{
    if (m_stopped)
        return;
    if (m_skippedElements > 0)
    {
        // Undoes the count made by SkipElement. The open elements are not lowered, since a skipped
        // element was not counted among them.
        --m_skippedElements;
        return;
    }
    TranscodeToUTF8(qualifiedName, m_transcoder, m_currentElementName);
    const Core::CCharString name(m_currentElementName);
    OnElementEnd(name.GetString());
}

void CSkinParser::setDocumentLocator(const xercesc::Locator* const locator)
{
    m_locator = locator;
}

void CSkinParser::ReportXMLProblem(const char* prefix, int type, const xercesc::SAXParseException& exception)
{
    Core::CCharString text;
    text.Format(prefix, static_cast<int>(exception.getLineNumber()));
    Core::CCharString message;
    TranscodeToUTF8(exception.getMessage(), m_transcoder, message);
    text.Append(message);
    text.Append(" (");
    System::CFilePath shown(m_currentFile.GetString());
    System::CFilePath relative(shown);
    if (m_rootDirectory.GetLength() > 0 && relative.MakeRelativeTo(m_rootDirectory.GetString()))
        text.Append(relative);
    else
        text.Append(shown);
    text.Append(")");
    Log(type, text);
}

void CSkinParser::error(const xercesc::SAXParseException& exception)
{
    m_success = false;
    ReportXMLProblem("line %d: ", Core::IMessageLog::kError, exception);
}

void CSkinParser::fatalError(const xercesc::SAXParseException& exception)
{
    ReportXMLProblem("Fatal error line %d: ", Core::IMessageLog::kError, exception);
    m_success = false;
}

void CSkinParser::warning(const xercesc::SAXParseException& exception)
{
    // A warning is logged but leaves the pass successful, unlike the two kinds of error above.
    ReportXMLProblem("%d: ", Core::IMessageLog::kWarning, exception);
}

// ---------------------------------------------------------------------------
// The dispatch

bool CSkinParser::CountElementStart()
{
    // Once the pass is stopped nothing is counted or logged again, so the message below comes one
    // time per pass.
    if (m_stopped)
        return false;
    // The start that crosses the limit is the first one refused: with a limit of 3 the third start
    // passes and the fourth stops the pass. Included documents draw on the same count.
    if (++m_elementStarts <= m_elementStartsLimit)
        return true;
    m_stopped = true;
    m_success = false;
    if (!m_itemBudgetLimit)
        Log(Core::IMessageLog::kError,
            "More than 1000000 element starts and REPEAT plays in one pass: the skin is not read further");
    else
        Log(Core::IMessageLog::kError,
            "The element budget of the skin's collection items is used up: the item is not read further");
    return false;
}

void CSkinParser::SkipElement(const char* name)
{
    // Deeper elements and everything in them are skipped; their ends are
    // skipped to match.
    ++m_skippedElements;
    // Reading goes on after a skipped element, but the pass as a whole has failed. The message
    // comes once per pass; BeginParsing clears its flag.
    m_success = false;
    if (!m_openElementsReported)
    {
        m_openElementsReported = true;
        Core::CCharString text(name != nullptr ? name : "");
        text.Append(": more than 256 open elements; deeper elements are skipped");
        Log(Core::IMessageLog::kError, text);
    }
    // A skipped subtree that nests as deep again is no skin: reading it to
    // its end would only cost the XML reader time and memory for every
    // level, so the pass ends here.
    if (m_skippedElements > kMaxOpenElements && !m_stopped)
    {
        // With 256 elements open, the 257th skipped level is the 513th in all and ends the pass.
        m_stopped = true;
        Log(Core::IMessageLog::kError, "More than 512 nested elements: the skin is not read further");
    }
}

bool CSkinParser::CheckAttributeLengths(const char* name, Containers::INamedAttributes& attributes)
{
    if (attributes.GetCount() == 0)
        return true;
    bool ok = true;
    // The names are gathered first and the values changed after the walk, so that the set does not
    // change under its iterator.
    std::vector<Core::CCharString> tooLong;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    for (names->GoFirst(); !names->IsEnd(); names->GoNext())
    {
        const char* value = attributes.GetValue(names->GetValue());
        if (value != nullptr && std::strlen(value) > kMaxAttributeBytes)
            tooLong.emplace_back(names->GetValue());
    }
    for (const Core::CCharString& attribute : tooLong)
    {
        Core::CCharString text(name);
        text.Append(": attribute '");
        text.Append(attribute);
        text.Append("' is longer than 1 MiB");
        Log(Core::IMessageLog::kError, text);
        // The value is blanked and the attribute stays, so the element is still dispatched, with
        // an empty text in its place. The false result then fails the start.
        attributes.SetValue(attribute.GetString(), "");
        ok = false;
    }
    return ok;
}

bool CSkinParser::ExpandAttributes(const char* name, Containers::INamedAttributes& attributes)
{
    if (attributes.GetCount() == 0)
        return true;
    bool ok = true;
    std::vector<std::pair<Core::CCharString, Core::CCharString>> changed;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    Core::CCharString expanded;
    for (names->GoFirst(); !names->IsEnd(); names->GoNext())
    {
        const char* attribute = names->GetValue();
        switch (ExpandDelimited(m_macros, attributes.GetValue(attribute), '$', kMaxAttributeBytes, expanded))
        {
        case EExpansion::kUnchanged:
            break;
        case EExpansion::kExpanded:
            changed.emplace_back(Core::CCharString(attribute), expanded);
            break;
        case EExpansion::kTooLong:
        {
            Core::CCharString text(name);
            text.Append(": attribute '");
            text.Append(attribute);
            text.Append("' is longer than 1 MiB after expansion");
            Log(Core::IMessageLog::kError, text);
            // The attribute keeps its unexpanded text, as it is not put on the list of changes.
            // The element goes on to its handler, and the false result fails the start afterwards.
            ok = false;
            break;
        }
        }
    }
    // Written back after the walk: the set must not change under its
    // iterator.
    for (const auto& entry : changed)
        attributes.SetValue(entry.first.GetString(), entry.second.GetString());
    return ok;
}

bool CSkinParser::EnterDefinition(const char* name, const char* baseType, bool report)
{
    // Each link adds its own name and then looks for its base among the names so far. With knob
    // based on dial and dial on knob, the first call leaves the chain at knob; the second adds
    // dial, finds knob there and reports "knob -> dial -> knob".
    if (m_definitionChain.empty() || m_definitionChain.back() != name)
        m_definitionChain.emplace_back(name);
    bool loops = false;
    for (const Core::CCharString& link : m_definitionChain)
        loops = loops || link == baseType;
    // With the limit of 16 the seventeenth link is refused.
    const bool tooLong = static_cast<int>(m_definitionChain.size()) > kMaxDefinitionChain;
    if (!loops && !tooLong)
        return true;
    if (report)
    {
        Core::CCharString text(m_definitionChain.front());
        if (loops)
        {
            text.Append(": element definitions form a loop (");
            for (const Core::CCharString& link : m_definitionChain)
            {
                text.Append(link);
                text.Append(" -> ");
            }
            text.Append(baseType);
            text.Append(")");
        }
        else
            text.Append(": element definitions nested more than 16 deep");
        Log(Core::IMessageLog::kError, text);
    }
    return false;
}

bool CSkinParser::OnElementStart(const char* name, Containers::INamedAttributes& attributes)
{
    if (name == nullptr)
        return false;
    // DispatchStart sets this flag for a single call, to say that the start is the base of an
    // element already counted. It is read and cleared at once, so that elements started further in
    // count as elements of their own.
    const bool continued = m_resolvingDefinition;
    m_resolvingDefinition = false;
    bool lengthsOk = true;
    if (!continued)
    {
        if (!CountElementStart())
            return false;
        // With the limit of 256, the 257th nested element is the first to be skipped. While one is
        // being skipped, those inside it are skipped as well.
        if (m_openElements >= kMaxOpenElements || m_skippedElements > 0)
        {
            SkipElement(name);
            return false;
        }
        ++m_openElements;
        lengthsOk = CheckAttributeLengths(name, attributes);
    }
    CDefinitionChainScope chain(m_definitionChain, continued);
    // The dispatch stands on the left, so it runs even when an attribute was too long.
    const bool result = DispatchStart(name, attributes) && lengthsOk;
    m_success = m_success && result;
    return result;
}

bool CSkinParser::DispatchStart(const char* name, Containers::INamedAttributes& attributes)
{
    // The order of these tests matters. A REPEAT being recorded takes its elements before
    // definitions and macros are looked at, so the recording holds the text as it was written.
    if (m_repeatRecording)
    {
        m_repeatRecorder.RecordElementStart(name, attributes);
        return true;
    }
    if (m_insideDefine)
    {
        // Raised before the refusal below, because the element's end comes in any case and lowers
        // the depth again.
        ++m_elementDepth;
        if (m_startHandlers.find(name) != m_startHandlers.end())
        {
            Core::CCharString text(name);
            text.Append(": you cannot redefine reserved elements. Please choose another name for your definition");
            Log(Core::IMessageLog::kError, text);
            return false;
        }
        // A definition keeps the macro values of this moment. Template content, recorded further
        // down, keeps its macros unexpanded.
        const bool expanded = ExpandAttributes(name, attributes);
        m_defines.Define(name, attributes);
        return expanded;
    }
    if (m_recordingTemplate)
    {
        m_templateRecorder.RecordElementStart(name, attributes);
        return true;
    }
    if (m_insideUndefine)
    {
        ++m_elementDepth;
        m_defines.Undefine(name);
        return true;
    }
    if (m_rootElementName.GetLength() > 0)
    {
        // The flag lasts for the whole pass, so the first element of an included document is not
        // taken for a second root.
        if (!m_rootSeen)
        {
            m_rootSeen = true;
            if (m_rootElementName != name)
            {
                Core::CCharString text("Invalid file: root element must be '");
                text.Append(m_rootElementName);
                text.Append("'");
                Log(Core::IMessageLog::kError, text);
                return false;
            }
        }
        else if (m_rootElementName == name)
        {
            Core::CCharString text("Invalid file: '");
            text.Append(m_rootElementName);
            text.Append("' is reserved for root element");
            Log(Core::IMessageLog::kError, text);
            return false;
        }
    }

    // Definitions come before macro expansion. The attributes pass from link to link unexpanded
    // and are expanded once, when the last base is reached.
    const char* baseType = m_defines.ApplyDefinition(name, attributes);
    if (baseType != nullptr)
    {
        // A copy: the base element's dispatch may change the definitions.
        const Core::CCharString base(baseType);
        if (!EnterDefinition(name, base.GetString(), true))
            return false;
        m_resolvingDefinition = true;
        // The result can be dropped, because the inner call has already entered a failure in
        // m_success.
        OnElementStart(base.GetString(), attributes);
        return true;
    }

    const bool expanded = ExpandAttributes(name, attributes);

    IParsedTemplate* found = m_templateRecorder.GetTemplates().GetTemplate(name);
    if (found != nullptr)
    {
        // With 127 instances alive one more is made, the 128th; the next is refused.
        if (found->GetInstanceCount() > 127)
        {
            Core::CCharString text("Recursion detected: '");
            text.Append(name);
            text.Append(" has been recursively instantiated more than 128 times.");
            Log(Core::IMessageLog::kWarning, text);
            // The null stands for the refused use, so that its end pops this entry and not that of
            // the use around it.
            m_templateUses.push_back(nullptr);
            return false;
        }
        ++m_elementDepth;
        std::unique_ptr<IParsedTemplateInstance> instance(found->CreateInstance(attributes, *this));
        TStackMark<IParsedTemplateInstance*> mark(m_expansions);
        m_expansions.push_back(nullptr);
        m_expansions.push_back(instance.get());
        // False means that the instance has paused: it and its entries in m_expansions are kept
        // until the element's end plays the rest. After a complete play the instance is deleted,
        // and a null goes on the stack of uses for the end to pop.
        if (!instance->Play())
            mark.Release();
        else
            instance.reset();
        // Lowering the depth first makes the variables declared during the play deeper than the
        // current level, and the release then removes them.
        --m_elementDepth;
        ReleaseLocalVariables();
        m_templateUses.push_back(instance.release());
        return expanded;
    }

    // Comes after definitions, macros and templates, so a content recorder gets elements that are
    // already resolved.
    if (m_contentRecorder != nullptr && m_recordingDepth >= 0)
    {
        ++m_recordingDepth;
        m_contentRecorder->RecordElementStart(name, attributes);
        return expanded;
    }

    ++m_elementDepth;
    const CStartHandlers::const_iterator handler = m_startHandlers.find(name);
    // The handler runs even when an expansion failed; the failure just enters the result. An
    // element without a handler is no error and is logged as information.
    if (handler != m_startHandlers.end())
        return handler->second->Execute(attributes) && expanded;
    Core::CCharString text("Skipping '");
    text.Append(name);
    text.Append("': unknown tag");
    Log(Core::IMessageLog::kInfo, text);
    return expanded;
}

bool CSkinParser::OnElementEnd(const char* name)
{
    if (name == nullptr)
        return false;
    // Taken and cleared as in OnElementStart: the end of a base type must not lower the open
    // elements a second time.
    const bool continued = m_resolvingDefinition;
    m_resolvingDefinition = false;
    if (!continued)
    {
        if (m_stopped)
            return false;
        // endElement deals with skipped elements before it calls this method, so this serves ends
        // that come from elsewhere.
        if (m_skippedElements > 0)
        {
            --m_skippedElements;
            return true;
        }
        if (m_openElements > 0)
            --m_openElements;
    }
    CDefinitionChainScope chain(m_definitionChain, continued);
    const bool result = DispatchEnd(name);
    m_success = m_success && result;
    return result;
}

bool CSkinParser::DispatchEnd(const char* name)
{
    // Ends are recorded until the one that closes the recording itself: the recorder has nothing
    // but its root open, or a REPEAT end arrives with no element open inside. That end falls
    // through to the end handler below. Templates follow the same rule.
    if (m_repeatRecording &&
        !(m_repeatRecorder.IsOnlyRootOpen() || (std::strcmp(name, "REPEAT") == 0 && m_repeatRecorder.GetDepth() <= 0)))
    {
        m_repeatRecorder.RecordElementEnd(name);
        return true;
    }
    if (m_recordingTemplate && !(m_templateRecorder.IsOnlyRootOpen() ||
                                 (std::strcmp(name, "TEMPLATE") == 0 && m_templateRecorder.GetDepth() <= 0)))
    {
        m_templateRecorder.RecordElementEnd(name);
        return true;
    }
    // Inside DEFINE and UNDEFINE the starts were not resolved to their base types, so the ends
    // must not be either.
    const char* baseType = m_defines.GetBaseType(name);
    if (baseType != nullptr && !m_insideDefine && !m_insideUndefine)
    {
        const Core::CCharString base(baseType);
        // A chain refused at the start was not dispatched further; its end
        // stops at the same link.
        if (EnterDefinition(name, base.GetString(), false))
        {
            m_resolvingDefinition = true;
            OnElementEnd(base.GetString());
        }
        return true;
    }
    if (m_templateRecorder.GetTemplates().GetTemplate(name) != nullptr)
    {
        if (!m_templateUses.empty())
        {
            std::unique_ptr<IParsedTemplateInstance> instance(m_templateUses.back());
            m_templateUses.pop_back();
            if (instance != nullptr)
            {
                // Continues a use that paused at its start. A use that had already finished, or
                // was refused, left a null and has nothing more to play.
                instance->Play();
                // Its separator and itself, wherever they are.
                const auto found = std::find(m_expansions.rbegin(), m_expansions.rend(), instance.get());
                if (found != m_expansions.rend())
                {
                    // Turns the reverse iterator into a forward one at the same entry. For null,
                    // A, null, B with A found, last is at index 1 and first moves to index 0, so
                    // the erase leaves null, B.
                    const auto last = std::next(found).base();
                    auto first = last;
                    if (first != m_expansions.begin() && *(first - 1) == nullptr)
                        --first;
                    m_expansions.erase(first, last + 1);
                }
            }
        }
        return true;
    }
    // A start is recorded from depth 0 on, an end from depth 1. A child raises the depth from 0 to
    // 1 and its end lowers it again; the next end belongs to the element around the recording and
    // goes to its handler.
    if (m_contentRecorder != nullptr && m_recordingDepth >= 1)
    {
        --m_recordingDepth;
        m_contentRecorder->RecordElementEnd(name);
        return true;
    }
    bool result = true;
    const CEndHandlers::const_iterator handler = m_endHandlers.find(name);
    if (handler != m_endHandlers.end())
        result = handler->second->Execute();
    // Matches the raise made at the start, which happens for elements without a handler too.
    --m_elementDepth;
    ReleaseLocalVariables();
    return result;
}

void CSkinParser::ReleaseLocalVariables()
{
    // Relies on the list being ordered by depth. With variables at depths 1, 3 and 3 and a current
    // depth of 2, the last two go and the loop stops at the first.
    while (!m_localVariables.empty() && m_localVariables.back().depth > m_elementDepth)
    {
        m_macros.RemoveValue(m_localVariables.back().name.GetString());
        m_localVariables.pop_back();
    }
}

// ---------------------------------------------------------------------------
// Path attributes

void CSkinParser::ResolvePath(const char* value, Core::CCharString& path) const
{
    // Without a root directory a relative path is normalized and stays relative.
    System::CFilePath file(value);
    file.Normalize();
    if (!file.IsAbsolute() && m_rootDirectory.GetLength() > 0)
        file.MakeAbsolute(m_rootDirectory.GetString());
    path = file;
}

// The caller owns the returned text. Null says that the attribute is absent and nothing about the
// file, which is not looked up here.
char* CSkinParser::ResolveAttribute(const Containers::IConstNamedAttributes& attributes, const char* name) const
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return nullptr;
    Core::CCharString path;
    ResolvePath(value, path);
    return path.Duplicate();
}

char* CSkinParser::GetPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                    const char* variant, const char* fileSuffix)
{
    // With name "image", variant "_over" and suffix "_2x", the attribute image_over is returned as
    // it stands. Failing that, an image attribute of a/knob.png gives a/knob_2x.png under the root
    // directory. Neither file is checked for existence.
    Core::CCharString full(name);
    full.Append(variant);
    char* path = ResolveAttribute(attributes, full.GetString());
    if (path != nullptr || fileSuffix == nullptr)
        return path;
    path = ResolveAttribute(attributes, name);
    if (path == nullptr)
        return nullptr;
    System::CFilePath file;
    // The path object takes the text over, so it is not deleted here.
    file.Attach(path);
    file.InsertBeforeExtension(fileSuffix);
    return file.Duplicate();
}

char* CSkinParser::FindExistingVariant(const Containers::IConstNamedAttributes& attributes,
                                       const std::vector<const char*>& parts)
{
    const int count = static_cast<int>(parts.size());
    // Tries the longest attribute name first and moves the unused parts into the file name. For
    // image, _on and _2x it asks for image_on_2x, then image_on with "_2x" before the extension,
    // then image with "_on_2x". The first file that exists wins.
    for (int k = count - 1; k >= 0; --k)
    {
        Core::CCharString name;
        for (int i = 0; i <= k; ++i)
            name.Append(parts[static_cast<std::size_t>(i)]);
        const char* value = attributes.GetValue(name.GetString());
        if (value == nullptr)
            continue;
        Core::CCharString inserted;
        for (int i = k + 1; i < count; ++i)
            inserted.Append(parts[static_cast<std::size_t>(i)]);
        Core::CCharString resolved;
        ResolvePath(value, resolved);
        System::CFilePath file(resolved.GetString());
        file.InsertBeforeExtension(inserted.GetString());
        if (FileExists(file.GetString()))
            return file.Duplicate();
    }
    return nullptr;
}

char* CSkinParser::FindPathAttributeVariant(const Containers::IConstNamedAttributes& attributes,
                                            const CNameParts& parts)
{
    const CNameParts none;
    // An empty suffix list would give no rounds at all in the search below, so the flag asks for
    // one round per length instead.
    return FindPathAttributeVariantWithSuffix(attributes, parts, none, false);
}

char* CSkinParser::FindPathAttributeVariantWithSuffix(const Containers::IConstNamedAttributes& attributes,
                                                      const CNameParts& parts, const CNameParts& suffixes)
{
    return FindPathAttributeVariantWithSuffix(attributes, parts, suffixes, true);
}

char* CSkinParser::FindPathAttributeVariantWithSuffix(const Containers::IConstNamedAttributes& attributes,
                                                      const CNameParts& parts, const CNameParts& suffixes,
                                                      bool withSuffixes)
{
    Core::CCharString all;
    for (int i = 0; i < parts.GetSize(); ++i)
        all.Append(parts[i]);
    for (int i = 0; i < suffixes.GetSize(); ++i)
        all.Append(suffixes[i]);
    // An attribute with the full name is returned without a look at the disk, while the variants
    // tried afterwards have to exist.
    char* path = ResolveAttribute(attributes, all.GetString());
    if (path != nullptr)
        return path;
    // Without suffixes one search per length; with them, one per length and
    // first suffix part.
    const int firstSuffixes = withSuffixes ? suffixes.GetSize() : 1;
    std::vector<const char*> variant;
    // Parts are dropped from the end and suffixes from the front. For parts image, _on and
    // suffixes _a, _b the rounds are image_on_a_b, image_on_b, image_a_b and image_b, and
    // FindExistingVariant shortens the attribute name further within each round.
    for (int m = parts.GetSize(); m >= 1; --m)
    {
        for (int j = 0; j < firstSuffixes; ++j)
        {
            variant.assign(parts.GetData(), parts.GetData() + m);
            if (withSuffixes)
                variant.insert(variant.end(), suffixes.GetData() + j, suffixes.GetData() + suffixes.GetSize());
            path = FindExistingVariant(attributes, variant);
            if (path != nullptr)
                return path;
        }
    }
    return nullptr;
}

} // namespace AppEngine
} // namespace Tavrel
