#pragma once

// CSkinParser reads skin and model documents (XML in the skin language) and
// turns them into element-start and element-end calls to the handlers that
// other parts register by element name. Between the XML reader and those
// handlers it applies the pre-processor (INCLUDE, INCLUDE_ONCE, DEFINE,
// UNDEFINE, TEMPLATE, VARIABLE, LOCAL_VARIABLE, REPEAT and $NAME$ macros),
// element definitions, template uses and content recording, so a handler
// sees only plain elements whose attribute values are already expanded. Only
// element names and attribute values carry information.
//
// One pass, as the loaders run it: Reset; SetRootElementName; register the
// handlers; SetDefine for the loader's defines; ParseFile or ParseText. A
// pass forgets at its end what it defined (definitions, templates,
// variables, included-once files, the root directory); handlers, the root
// element name and the file existence cache stay.
//
// Start of an element, the first rule that applies deciding: a REPEAT body
// is being recorded (record it); inside DEFINE (define the element); a
// TEMPLATE is being recorded (record it); inside UNDEFINE (undefine it); the
// root check (the first element of the pass must have the root element
// name, no later one may); an element definition (complete the attributes,
// dispatch again as the base type); expand the macros; a template use (play
// it); content recording (record it); the registered handler, or an info
// message for an unknown element. The end of an element mirrors this.
//
// Reports go to the message log as 0 Error, 1 Warning, 2 Info. Reading goes
// on after a problem; the pass answers true only when no element failed and
// the XML was sound. Of one message only the first few reach the log; at the
// end of the pass (and when the parser goes) one line tells how many more
// there were. Handlers report through GetMessageLog to share that limit.
//
// Safety: each document is read into memory (a regular file of at most
// 8 MiB) and parsed from there, never fetched; no external DTD is loaded and
// no external entity resolved; entity expansion is bounded. The limits of
// ReaderLimits.h hold each pass: a cycle of INCLUDEs or includes nested more
// than 32 deep, a loop or a chain of more than 16 element definitions, more
// than 256 open elements (deeper ones are skipped, and reading stops where a
// skipped part nests 256 deeper still), an attribute value of
// more than 1 MiB (as written or expanded) and more than 1,000,000 element
// starts plus REPEAT plays (reading stops) are each reported as an error and
// make the pass false.
//
// Threads: a parser is used by one thread at a time. A pass switches only
// its own thread to the "C" locale, and the XML library's initialisation is
// counted process-wide, so passes of different parsers on different threads
// may overlap.

#include "SkinEngine/reader/DefineParser.h"
#include "SkinEngine/reader/ParserElementHandler.h"
#include "SkinEngine/reader/RepeatLimitedLog.h"
#include "SkinEngine/reader/TemplateParser.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/CharString.h"
#include "foundation/core/Command.h"
#include "foundation/core/DynamicVector.h"
#include "foundation/core/MessageLog.h"
#include "foundation/core/StringHash.h"
#include "serialization/DataStream.h"

#include <boost/unordered_map.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/TransService.hpp>

#include <cstdint>
#include <locale.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tavrel {
namespace AppEngine {

class CSkinParser : public xercesc::DefaultHandler, public virtual IParserElementHandler
{
public:
    typedef Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&> IStartHandler;
    typedef Core::TIReturnCommand<bool> IEndHandler;
    typedef Core::TDynamicVector<const char*, Core::CStepGrowthStrategy, Core::TMemoryCopier> CNameParts;

    // The parts of the public state, as flags.
    static const std::uint32_t kStatePaths = 1;     // "rootFilePath", "currentFile"
    static const std::uint32_t kStateVariables = 2; // "variables"
    static const std::uint32_t kStateTemplates = 4; // "templates"
    static const std::uint32_t kStateDefines = 8;   // "defines"

    // What of a parser's state another parser imports (a sub-skin, a
    // collection item): written from one parser, read into another. Bound
    // to its parser, which must outlive it.
    class CPublicState : public virtual Serialization::ISerializable
    {
    public:
        CPublicState(CSkinParser& parser, std::uint32_t flags) : m_parser(&parser), m_flags(flags) {}

        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    private:
        CSkinParser* m_parser;
        std::uint32_t m_flags;
    };

    // The log must not be null.
    explicit CSkinParser(Core::IMessageLog* log);
    ~CSkinParser() override;
    CSkinParser(const CSkinParser&) = delete;
    CSkinParser& operator=(const CSkinParser&) = delete;

    // Handler registry. The parser owns the commands from then on; a null
    // name deletes the command and answers false; the last registration of
    // a name wins.
    bool AddElementStartHandler(const char* name, IStartHandler* handler);
    bool AddElementEndHandler(const char* name, IEndHandler* handler);
    // Removes every handler, then registers the pre-processor's again.
    void Reset();

    // The name the first element of every pass must have; null or empty
    // switches the check off.
    void SetRootElementName(const char* name);
    // Sets a macro for the next pass.
    void SetDefine(const char* name, const char* value);
    // The macros set so far (the defines for the next pass, between passes).
    const Containers::IConstNamedAttributes& GetDefines() const { return m_macros; }

    bool ParseFile(const char* path);
    // A NUL-terminated document in memory; false for null.
    bool ParseText(const char* text);

    // The log the parser reports to, which passes on only the first few of
    // each message (the log given at construction is behind it).
    Core::IMessageLog* GetMessageLog() { return m_log; }
    Core::IMessageLog* GetTargetLog() const { return m_limitedLog.GetTarget(); }

    // Meaningful while a pass runs.
    const char* GetRootFilePath() const { return m_rootDirectory.GetString(); }
    const char* GetCurrentElementName() const { return m_currentElementName.GetString(); }
    const char* GetCurrentFilePath() const { return m_currentFile.GetString(); }
    std::int32_t GetCurrentLineNumber() const;
    std::int32_t GetCurrentColumnNumber() const;

    // Path attributes, resolved against the root directory: new[] paths
    // that the caller frees, or null.
    char* GetPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                           const char* variant, const char* fileSuffix);
    char* FindPathAttributeVariant(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts);
    char* FindPathAttributeVariantWithSuffix(const Containers::IConstNamedAttributes& attributes,
                                             const CNameParts& parts, const CNameParts& suffixes);
    void ClearFileCache();
    // A file named in the document (INCLUDE "file", SCRIPT "src"): the
    // normalised path, made absolute against the root directory when
    // relative.
    void ResolvePath(const char* value, Core::CCharString& path) const;

    // Element starts (REPEAT plays included) that may still come: a pass
    // allows kMaxElementStarts, a replay without a pass (a collection item's)
    // what its owner sets. Past the limit reading stops with an error.
    void SetElementStartsLimit(long limit)
    {
        m_elementStartsLimit = limit;
        m_itemBudgetLimit = true;
    }
    // The element starts of the current pass, or since the parser was made
    // when no pass runs.
    long GetElementStarts() const { return m_elementStarts; }

    // A new public state of this parser (the caller deletes it).
    CPublicState* CreatePublicState(std::uint32_t flags);
    // Takes the following elements out of the dispatch and records them,
    // until StopContentRecording; nothing when a recording runs already.
    void StartContentRecording(void* context);
    // The recorded content (the caller owns it), or null when no recording
    // runs; the context given at the start goes to `*context`.
    IParsedTemplate* StopContentRecording(void** context);

    // A new[] copy of the text with the macros expanded as they would be in
    // an attribute at this point of the pass, template and repeat
    // parameters included.
    char* ExpandMacros(const char* text);

    bool OnElementStart(const char* name, Containers::INamedAttributes& attributes) override;
    bool OnElementEnd(const char* name) override;

    // The XML library's callbacks.
    void startElement(const XMLCh* const uri, const XMLCh* const localName, const XMLCh* const qualifiedName,
                      const xercesc::Attributes& attributes) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localName, const XMLCh* const qualifiedName) override;
    void setDocumentLocator(const xercesc::Locator* const locator) override;
    void error(const xercesc::SAXParseException& exception) override;
    void fatalError(const xercesc::SAXParseException& exception) override;
    void warning(const xercesc::SAXParseException& exception) override;

private:
    typedef boost::unordered_map<const char*, IStartHandler*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        CStartHandlers;
    typedef boost::unordered_map<const char*, IEndHandler*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        CEndHandlers;
    typedef boost::unordered_map<Core::CCharString, bool, CoreUtilities::CCharStringHash,
                                 CoreUtilities::CCharStringEquals>
        CFileCache;

    struct CLocalVariable
    {
        int depth;
        Core::CCharString name;
    };

    // Passes and documents.
    bool BeginParsing();
    void EndParsing();
    bool ReadDocumentFile(const char* path);
    bool ParseBytes(const char* bytes, std::size_t count, const char* systemId);
    bool FileExists(const char* path);
    void SetFileMacros();
    void RegisterPreProcessorElements();
    void ClearHandlers();

    // The dispatch.
    bool DispatchStart(const char* name, Containers::INamedAttributes& attributes);
    bool DispatchEnd(const char* name);
    bool CheckAttributeLengths(const char* name, Containers::INamedAttributes& attributes);
    bool ExpandAttributes(const char* name, Containers::INamedAttributes& attributes);
    // The next link of a definition chain: false (with a message when
    // `report`) when it loops or grows too long.
    bool EnterDefinition(const char* name, const char* baseType, bool report);
    bool CountElementStart();
    // Takes one element beyond the open limit out of the pass.
    void SkipElement(const char* name);
    void ReleaseLocalVariables();
    void DeleteTemplateUses(std::size_t keep);
    void Log(int type, const Core::CCharString& text) const;
    char* ResolveAttribute(const Containers::IConstNamedAttributes& attributes, const char* name) const;
    // The first existing file of the variant search over the name parts.
    char* FindExistingVariant(const Containers::IConstNamedAttributes& attributes,
                              const std::vector<const char*>& parts);
    char* FindPathAttributeVariantWithSuffix(const Containers::IConstNamedAttributes& attributes,
                                             const CNameParts& parts, const CNameParts& suffixes, bool withSuffixes);
    void ReportXMLProblem(const char* prefix, int type, const xercesc::SAXParseException& exception);

    // The pre-processor's elements.
    bool OnInclude(const Containers::IConstNamedAttributes& attributes);
    bool OnIncludeOnce(const Containers::IConstNamedAttributes& attributes);
    bool IncludeDocument(const Core::CCharString& path, const char* element, bool refuseCycle);
    bool OnDefineStart(const Containers::IConstNamedAttributes& attributes);
    bool OnDefineEnd();
    bool OnUndefineStart(const Containers::IConstNamedAttributes& attributes);
    bool OnUndefineEnd();
    bool OnTemplateStart(const Containers::IConstNamedAttributes& attributes);
    bool OnTemplateEnd();
    bool OnVariable(const Containers::IConstNamedAttributes& attributes);
    bool OnLocalVariable(const Containers::IConstNamedAttributes& attributes);
    bool OnRepeatStart(const Containers::IConstNamedAttributes& attributes);
    bool OnRepeatEnd();
    bool ReadIntegerAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                              std::int32_t& value);
    void ClearRepeatState();

    CFileCache m_fileCache;
    CStartHandlers m_startHandlers;
    CEndHandlers m_endHandlers;
    CRepeatLimitedLog m_limitedLog;
    Core::IMessageLog* m_log;
    bool m_success = true;
    Core::CCharString m_currentElementName;
    bool m_rootSeen = false;
    CDefineParser m_defines;
    CTemplateParser m_templateRecorder;
    CTemplateParser m_repeatRecorder;
    std::int32_t m_repeatCount = 0;
    std::int32_t m_repeatStart = 0;
    Core::CCharString m_repeatIndexList;
    Core::CCharString m_repeatIndexName;
    bool m_repeatRecording = false;
    std::unique_ptr<CTemplateParser> m_contentRecorder;
    void* m_contentContext = nullptr;
    std::int32_t m_recordingDepth = 0;
    bool m_insideDefine = false;
    bool m_insideUndefine = false;
    bool m_recordingTemplate = false;
    xercesc::SAX2XMLReader* m_reader = nullptr;
    const xercesc::Locator* m_locator = nullptr;
    Containers::CNamedAttributes m_macros;
    Core::CCharString m_rootElementName;
    Core::CCharString m_currentFile;
    Core::CCharString m_rootDirectory;
    locale_t m_savedLocale = nullptr;
    std::set<Core::CCharString> m_includedOnce;
    // Owned instances (null entries allowed), one per open template use.
    std::vector<IParsedTemplateInstance*> m_templateUses;
    // Instances being replayed; a template use pushes a null separator
    // before its instance, a REPEAT iteration its instance only.
    std::vector<IParsedTemplateInstance*> m_expansions;
    std::vector<CLocalVariable> m_localVariables;
    std::int32_t m_elementDepth = 0;

    // What keeps a pass within its limits.
    bool m_libraryAcquired = false;
    xercesc::XMLTranscoder* m_transcoder = nullptr;
    std::vector<Core::CCharString> m_documents;        // documents being read, outermost first
    std::vector<Core::CCharString> m_definitionChain;  // definitions being resolved for one element
    bool m_resolvingDefinition = false;                // the next dispatch call is a base type's
    int m_openElements = 0;
    int m_skippedElements = 0;
    bool m_openElementsReported = false;
    long m_elementStarts = 0;
    long m_elementStartsLimit;
    bool m_itemBudgetLimit = false;
    bool m_stopped = false;
};

} // namespace AppEngine
} // namespace Tavrel
