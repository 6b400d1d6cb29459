#pragma once

// Id sets: the required ids of a skin model (which objects are worth
// creating at all), its exposed ids (what scripts may see) and the
// persistent ids of a model factory. Adding an id also adds everything it is
// made of: its prefixes cut before every '.' and before every '['. So
// requiring dsp.input0.value also requires dsp and dsp.input0, and
// list[2].gain requires list[2] and list. Ids containing '*' are patterns:
// "*" accepts every id, dsp.* every id below dsp.
//
// No locks: a set is used on the thread of its skin model.

#include "foundation/core/CharString.h"
#include "foundation/core/StringHash.h"

#include <boost/unordered_set.hpp>
#include <set>

namespace Tavrel {
namespace AppEngine {

class ISkinModelExposure
{
public:
    // Adds the id and its prefixes; a null id adds nothing.
    virtual void AddId(const char* id) = 0;
    // True when the id is in the set or matches one of its patterns (case
    // matters); false for a null id.
    virtual bool Contains(const char* id) const = 0;
    // Hands every plain id, then every pattern, to the target's AddId.
    // Ids that begin with `prefix` + "." are re-prefixed: with a new prefix,
    // the new prefix followed by the rest from that dot; without one, the
    // rest after the dot. Other ids (all of them when the prefix is null or
    // empty) pass unchanged. The target is another set.
    virtual void EnumerateIds(ISkinModelExposure& target, const char* prefix, const char* newPrefix) const = 0;
    virtual ~ISkinModelExposure() = default;
};

class CSkinModelExposure : public virtual ISkinModelExposure
{
public:
    CSkinModelExposure();
    CSkinModelExposure(const CSkinModelExposure&) = delete;
    CSkinModelExposure& operator=(const CSkinModelExposure&) = delete;
    ~CSkinModelExposure() override;

    void AddId(const char* id) override;
    bool Contains(const char* id) const override;
    void EnumerateIds(ISkinModelExposure& target, const char* prefix, const char* newPrefix) const override;

    void Clear();
    bool IsEmpty() const { return m_ids.empty() && m_patterns.empty(); }

private:
    // Stores `count` bytes of `id` as one id (a pattern when it holds '*').
    void Store(const char* id, int count);

    boost::unordered_set<const char*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals> m_ids;
    std::set<Core::CCharString> m_patterns;
};

} // namespace AppEngine
} // namespace Tavrel
