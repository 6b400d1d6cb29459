#pragma once

// The capability statement of a processor: the main I/O configuration (the
// process info itself), a list of alternative configurations and the index
// of the default one (-1 = the main configuration), with the rule that
// chooses a configuration for requested channel counts.

#include "audio/dsp/IOConfiguration.h"

namespace Tavrel {
namespace Audio {
namespace DSP {

// The settings record of a processor's Init (Filter.h).
struct CAudioInitSettings;

class IProcessInfo : public virtual IIOConfiguration
{
public:
    virtual const Containers::IVector<IIOConfiguration>& GetIOConfigurations() const = 0;
    virtual int GetDefaultConfigurationIndex() const = 0;
    ~IProcessInfo() override = default;

    // List entry `index` when it lies inside the list, otherwise the main
    // configuration: the rule that finds a processor's current configuration
    // from the index it was initialised with.
    const IIOConfiguration& GetIOConfiguration(int index) const;
    const IIOConfiguration& GetDefaultIOConfiguration() const;

    // The choices a host offers: a processor without alternatives offers its
    // main configuration as the single choice 0, stored as index -1.
    int GetIOConfigurationsCount() const;
    const IIOConfiguration& GetIOConfigurationAt(int choice) const;
    int GetIOConfigurationIndex(int choice) const;

    // Largest declared bus counts (no implicit bus) over the main
    // configuration and every alternative.
    int GetMaxInputsCount() const;
    int GetMaxOutputsCount() const;
    // Largest channel count of a bus (implicit bus included).
    int GetMaxInputBusChannelsCount(int bus) const;
    int GetMaxOutputBusChannelsCount(int bus) const;

    // Index of the best fitting alternative, or -1 for the main
    // configuration. A negative channel request means as many as the main
    // configuration has; a bus request of 0 means any bus count.
    int FindBestIOConfiguration(int inputChannels, int outputChannels, int inputBusses, int outputBusses) const;

    // Chooses the configuration for the requested channel counts (-1 = all),
    // lowers each count to the chosen configuration's (never raises it; -1
    // stays -1) and answers the chosen index.
    int SelectIOConfiguration(int& inputsCount, int& outputsCount) const;
    // The same on the settings record given to a processor's Init: completes
    // its configuration index and clamps its channel counts.
    void SelectIOConfiguration(CAudioInitSettings& settings) const;
};

// Fits the Init settings to the process info: the one choice rule of
// IProcessInfo::SelectIOConfiguration.
void FitInitSettings(const IProcessInfo& info, CAudioInitSettings& settings);

typedef TIODescriptionCollection<CIOConfiguration, IIOConfiguration> CIOConfigurations;

class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo
{
public:
    // Form 1: a main configuration without name, channels or buses.
    CProcessInfo();
    // Form 2: a main configuration "Main" built like a configuration from
    // channel counts (default buses "Input" and "Output").
    CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputs = nullptr,
                 const COutputInfo* outputs = nullptr);
    // Form 3: the same with the given buses.
    CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputs, const COutputInfo* outputs,
                 int inputBusCount, int outputBusCount, const CBusInfo* inputBuses, const CBusInfo* outputBuses);
    // Form 4: a copy of the given main configuration and of the array's
    // configurations.
    CProcessInfo(const IIOConfiguration& main, int configurationsCount, const CIOConfiguration* configurations,
                 int defaultIndex);
    // Form 5: a main configuration "Main" as wide as the widest given
    // configuration, without buses.
    CProcessInfo(int configurationsCount, const CIOConfiguration* configurations, int defaultIndex);
    // Forms 6 and 7: copies.
    explicit CProcessInfo(const IProcessInfo& other);
    CProcessInfo(const CProcessInfo& other);
    ~CProcessInfo() override = default;

    CProcessInfo& operator=(const CProcessInfo& other);

    const Containers::IVector<IIOConfiguration>& GetIOConfigurations() const override { return m_configurations; }
    int GetDefaultConfigurationIndex() const override { return m_defaultIndex; }

    // The owner's access to the alternatives.
    CIOConfigurations& GetIOConfigurations() { return m_configurations; }
    void SetDefaultConfigurationIndex(int index) { m_defaultIndex = index; }

    // For adapters of hosted plug-ins, after they filled the alternatives
    // (first UpdateMainBusses, then UpdateMainChannels).
    // The main channel lists become as long as the widest alternative's.
    void UpdateMainChannels();
    // The main buses become those of the alternative with the most declared
    // buses (then the most channels) of each direction.
    void UpdateMainBusses();

private:
    void CopyConfigurations(int count, const CIOConfiguration* configurations);

    CIOConfigurations m_configurations;
    int m_defaultIndex;
};

} // namespace DSP
} // namespace Audio
} // namespace Tavrel
