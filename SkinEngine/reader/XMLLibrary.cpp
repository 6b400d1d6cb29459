#include "SkinEngine/reader/XMLLibrary.h"

#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <mutex>

namespace Tavrel {
namespace AppEngine {

namespace {

// Entity expansions one document may make; far more than a skin needs and
// far fewer than an expansion bomb.
const XMLSize_t kEntityExpansionLimit = 100;

std::mutex& LibraryLock()
{
    static std::mutex lock;
    return lock;
}

int& LibraryUsers()
{
    static int users = 0;
    return users;
}

} // namespace

bool AcquireXMLLibrary()
{
    std::lock_guard<std::mutex> guard(LibraryLock());
    if (LibraryUsers() == 0)
    {
        try
        {
            xercesc::XMLPlatformUtils::Initialize("en_US");
        }
        catch (...)
        {
            return false;
        }
    }
    ++LibraryUsers();
    return true;
}

void ReleaseXMLLibrary()
{
    std::lock_guard<std::mutex> guard(LibraryLock());
    if (LibraryUsers() == 0)
        return;
    if (--LibraryUsers() == 0)
        xercesc::XMLPlatformUtils::Terminate();
}

CSecureXMLReader::CSecureXMLReader() : m_reader(xercesc::XMLReaderFactory::createXMLReader())
{
    using xercesc::XMLUni;
    m_reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    m_reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    m_reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    // Skins use no namespaces, and the reader's look-ups of them cost time
    // for every open element at every element.
    m_reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    m_securityManager.setEntityExpansionLimit(kEntityExpansionLimit);
    m_reader->setProperty(XMLUni::fgXercesSecurityManager, &m_securityManager);
}

CSecureXMLReader::~CSecureXMLReader()
{
    // The reader refers to the security manager: it goes first.
    m_reader.reset();
}

xercesc::XMLTranscoder* CreateUTF8Transcoder()
{
    xercesc::XMLTransService::Codes result = xercesc::XMLTransService::Ok;
    return xercesc::XMLPlatformUtils::fgTransService->makeNewTranscoderFor(xercesc::XMLRecognizer::UTF_8, result,
                                                                            16 * 1024);
}

void TranscodeToUTF8(const XMLCh* text, xercesc::XMLTranscoder* transcoder, Core::CCharString& result)
{
    if (text == nullptr || text[0] == 0)
    {
        result.Clear();
        return;
    }
    if (transcoder != nullptr)
    {
        xercesc::TranscodeToStr utf8(text, transcoder);
        result.Assign(reinterpret_cast<const char*>(utf8.str()));
        return;
    }
    xercesc::TranscodeToStr utf8(text, "UTF-8");
    result.Assign(reinterpret_cast<const char*>(utf8.str()));
}

} // namespace AppEngine
} // namespace Tavrel
