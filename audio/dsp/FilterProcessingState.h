#pragma once

// The frame buffer and stream cursors with which a filter walks one block of
// audio one frame (one value per channel) at a time.
//
// The state is sized at construction and by its filter's OnInit
// (SetChannelsCount); the per-block loop (ProcessBlock) only re-points the
// cursors at the block's streams, so processing allocates nothing. The loop
// itself is a member template whose body lives with the filters that
// instantiate it (audio/filters/FrameLoop.h): include that header to call it.

#include "foundation/core/Array.h"

#include <cstdint>

namespace Tavrel {
namespace Audio {
namespace DSP {

// T is the frame's sample type: double for the filters that compute in double
// precision, float for the gain.
template <class T>
class CFilterProcessingState
{
public:
    // The construction record: channel counts and the exponent of the
    // control-rate interval (the update mask is 2^shift - 1).
    struct CSettings
    {
        int inputsCount;
        int outputsCount;
        std::uint8_t shift;
    };

    // Every filter of the library builds its state for (channels, channels, 0).
    // Negative counts are taken as 0; only the low five bits of the shift
    // count, so the mask always fits an int.
    CFilterProcessingState(int inputsCount, int outputsCount, std::uint8_t shift = 0);
    explicit CFilterProcessingState(const CSettings& settings);

    // Member by member: every array keeps its count (capacity = count) and
    // flag, stream pointers included; the next block maps its streams again
    // before they are used.
    CFilterProcessingState(const CFilterProcessingState&) = default;
    CFilterProcessingState& operator=(const CFilterProcessingState&) = default;
    ~CFilterProcessingState() = default;

    // Sizing done by the owner's OnInit with its chosen channel counts: the
    // frame gets max(inputs, outputs) entries (new ones 0), the input cursors
    // `inputs`, the output cursors `outputs` entries (new ones null or 0).
    // Negative counts are taken as 0.
    void SetChannelsCount(int inputsCount, int outputsCount);

    // The per-sample frame loop over one block (defined in
    // audio/filters/FrameLoop.h). `filter` supplies SetProperties,
    // ReadParams (values, set), AdvanceRamp (set) and UpdateCoefficients ();
    // `frameProcessor` supplies ProcessFrame (T* frame); `block` is the
    // processing block given to DoProcess.
    template <class TFilter, class TFrameProcessor, class TBlock>
    void ProcessBlock(TFilter& filter, TFrameProcessor& frameProcessor, const TBlock& block);

    int GetInputsCount() const { return m_inputsCount; }
    int GetOutputsCount() const { return m_outputsCount; }
    int GetUpdateMask() const { return m_updateMask; }

    Core::Array<T>& GetFrame() { return m_frame; }
    const Core::Array<T>& GetFrame() const { return m_frame; }
    const Core::Array<const float*>& GetInputData() const { return m_inputData; }
    const Core::Array<int>& GetInputStrides() const { return m_inputStrides; }
    const Core::Array<int>& GetInputPositions() const { return m_inputPositions; }
    const Core::Array<float*>& GetOutputData() const { return m_outputData; }
    const Core::Array<int>& GetOutputStrides() const { return m_outputStrides; }
    const Core::Array<int>& GetOutputPositions() const { return m_outputPositions; }

private:
    static int NonNegative(int count) { return count > 0 ? count : 0; }
    static int MaxCount(int a, int b) { return a > b ? a : b; }

    Core::Array<T> m_frame;
    Core::Array<const float*> m_inputData;
    Core::Array<int> m_inputStrides;
    Core::Array<int> m_inputPositions;
    Core::Array<float*> m_outputData;
    Core::Array<int> m_outputStrides;
    Core::Array<int> m_outputPositions;
    int m_updateMask;
    int m_inputsCount;
    int m_outputsCount;
};

template <class T>
CFilterProcessingState<T>::CFilterProcessingState(int inputsCount, int outputsCount, std::uint8_t shift)
    : m_frame(MaxCount(NonNegative(inputsCount), NonNegative(outputsCount)), true),
      m_inputData(NonNegative(inputsCount), true),
      m_inputStrides(NonNegative(inputsCount), true),
      m_inputPositions(NonNegative(inputsCount), true),
      m_outputData(NonNegative(outputsCount), true),
      m_outputStrides(NonNegative(outputsCount), true),
      m_outputPositions(NonNegative(outputsCount), true),
      m_updateMask(static_cast<int>((1u << (shift & 31u)) - 1u)),
      m_inputsCount(NonNegative(inputsCount)),
      m_outputsCount(NonNegative(outputsCount))
{
}

template <class T>
CFilterProcessingState<T>::CFilterProcessingState(const CSettings& settings)
    : CFilterProcessingState(settings.inputsCount, settings.outputsCount, settings.shift)
{
}

template <class T>
void CFilterProcessingState<T>::SetChannelsCount(int inputsCount, int outputsCount)
{
    m_inputsCount = NonNegative(inputsCount);
    m_outputsCount = NonNegative(outputsCount);

    // Every entry from the old size on starts at 0, whatever the array's
    // flag says.
    const int oldFrameSize = m_frame.GetSize();
    const int frameSize = MaxCount(m_inputsCount, m_outputsCount);
    m_frame.SetSize(frameSize);
    for (int i = oldFrameSize; i < frameSize; ++i)
        m_frame[i] = T(0);

    m_inputData.SetSize(m_inputsCount);
    m_inputStrides.SetSize(m_inputsCount);
    m_inputPositions.SetSize(m_inputsCount);
    m_outputData.SetSize(m_outputsCount);
    m_outputStrides.SetSize(m_outputsCount);
    m_outputPositions.SetSize(m_outputsCount);
}

// Both instances are compiled once, into the audio framework library.
extern template class CFilterProcessingState<float>;
extern template class CFilterProcessingState<double>;

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
