#pragma once

// The XML library as the skin reader uses it.
//
// The library's process-wide initialisation is counted here, under one lock:
// the first user initialises it and the last one terminates it, so reading
// passes on different threads may overlap.
//
// Readers are made safe for documents from anywhere: they read the document
// from memory only (never a URL), never load an external DTD, never resolve
// an external entity (a reference to one is a fatal error of the document),
// and stop a document that expands more than 100 entities.

#include "foundation/core/CharString.h"

#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>

#include <memory>

namespace Tavrel {
namespace AppEngine {

// Takes a reference on the library's initialisation; false (and no
// reference taken) when the library failed to initialise.
bool AcquireXMLLibrary();
// Gives back a reference taken by AcquireXMLLibrary.
void ReleaseXMLLibrary();

// A reader for one document, with its security settings. Only while a
// reference on the library is held.
class CSecureXMLReader
{
public:
    CSecureXMLReader();
    ~CSecureXMLReader();
    CSecureXMLReader(const CSecureXMLReader&) = delete;
    CSecureXMLReader& operator=(const CSecureXMLReader&) = delete;

    xercesc::SAX2XMLReader& Get() { return *m_reader; }

private:
    xercesc::SecurityManager m_securityManager;
    std::unique_ptr<xercesc::SAX2XMLReader> m_reader;
};

// Library text as UTF-8; null gives the empty text. `transcoder` may be
// null (one is then made for the call).
void TranscodeToUTF8(const XMLCh* text, xercesc::XMLTranscoder* transcoder, Core::CCharString& result);

// A UTF-8 transcoder for the library's texts; null when the library has
// none. Only while a reference on the library is held.
xercesc::XMLTranscoder* CreateUTF8Transcoder();

} // namespace AppEngine
} // namespace Tavrel
