#pragma once

// Another reader of the documents the system writes: the Xerces-C SAX2
// parser, a conforming XML 1.0 parser (no DTD loaded, no validation). It
// tells whether a document is well-formed and gives the attributes of every
// element as it reads them (after its attribute-value normalisation), in
// UTF-8, so that tests can show what any other program makes of a file.

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <map>
#include <memory>
#include <string>

namespace Tavrel {
namespace Testing {

struct COtherXmlRead
{
    bool wellFormed = false;
    std::string error;
    // "element-name/attribute-name" (the first of each) to its value.
    std::map<std::string, std::string> attributes;
};

inline COtherXmlRead ReadWithOtherXmlReader(const std::string& document)
{
    namespace X = XERCES_CPP_NAMESPACE;
    static const bool initialized = [] {
        X::XMLPlatformUtils::Initialize();
        return true;
    }();
    (void)initialized;

    struct CHandler : public X::DefaultHandler
    {
        static std::string Utf8(const XMLCh* text)
        {
            X::TranscodeToStr utf8(text, "UTF-8");
            return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
        }
        void startElement(const XMLCh*, const XMLCh*, const XMLCh* qname, const X::Attributes& attributes) override
        {
            const std::string element = Utf8(qname);
            for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
                read.attributes.emplace(element + "/" + Utf8(attributes.getQName(i)), Utf8(attributes.getValue(i)));
        }
        void fatalError(const X::SAXParseException& exception) override
        {
            if (read.error.empty())
                read.error = "line " + std::to_string(exception.getLineNumber()) + ": " + Utf8(exception.getMessage());
        }
        void error(const X::SAXParseException& exception) override { fatalError(exception); }
        COtherXmlRead read;
    };

    std::unique_ptr<X::SAX2XMLReader> parser(X::XMLReaderFactory::createXMLReader());
    parser->setFeature(X::XMLUni::fgSAX2CoreNameSpaces, false);
    parser->setFeature(X::XMLUni::fgSAX2CoreValidation, false);
    parser->setFeature(X::XMLUni::fgXercesLoadExternalDTD, false);
    CHandler handler;
    parser->setContentHandler(&handler);
    parser->setErrorHandler(&handler);
    X::MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.data()), document.size(), "document");
    try
    {
        parser->parse(source);
    }
    catch (...)
    {
        if (handler.read.error.empty())
            handler.read.error = "the parser stopped";
    }
    handler.read.wellFormed = handler.read.error.empty();
    return handler.read;
}

} // namespace Testing
} // namespace Tavrel
