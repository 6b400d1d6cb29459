/*
 * Turns the action, trigger and timer elements of a skin file into objects held by the skin model.
 * RegisterActionElementHandlers hooks one function per element name into the factory's parser;
 * each function checks the attributes, builds its object, hands it to the model and queues the
 * links that go by id. At run time an event provider, for instance a timer's elapsed event,
 * executes a CActionTrigger, which runs its action at once or through the thread invoker, subject
 * to a pause and a condition. Triggers share the skin's edit gesture and hold it open around a run
 * if it was already open when the event came.
 */
#include "SkinEngine/model/ActionElements.h"

#include "SkinEngine/model/AttributeWords.h"
#include "SkinEngine/model/FormulaObjects.h"
#include "SkinEngine/model/SkinModelFactory.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/controls/Action.h"
#include "datamodel/links/CaptureLink.h"
#include "foundation/core/CharStringTokenizer.h"
#include "foundation/core/Connect.h"
#include "foundation/core/Destroy.h"
#include "gui/macos/OpenDocument.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using DataModel::Objects::CAction;
using DataModel::Objects::CFormulaParam;
using DataModel::Objects::IConstAction;

namespace {

typedef Containers::IConstNamedAttributes Attributes;
typedef Runtime::SharedTypes::IConstCaptureString IConstString;
typedef DataModel::TIConstCaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo> ICondition;

// Without a message log the error is dropped; callers still report failure through their return
// value.
void LogError(CSkinModelFactory& factory, const char* text)
{
    if (factory.GetMessageLog() != nullptr)
        factory.GetMessageLog()->Log(Core::IMessageLog::kError, text, 0);
}

// The prefix may be null, as when an element lacks the attribute it is taken from; the message
// then starts with the text.
void LogError(CSkinModelFactory& factory, const char* prefix, const char* text)
{
    Core::CCharString message(prefix != nullptr ? prefix : "");
    message.Append(text);
    LogError(factory, message.GetString());
}

// Opens the text of a string object as an address when it executes.
class COpenUrlFunctionWrapperCommand : public virtual Core::ICommand,
                                       public virtual Core::IDisconnect,
                                       public virtual Core::TIConnect<IConstString>
{
public:
    void Execute() override
    {
        // The string is read at each execution, so a changed value opens the new address. Before
        // the connection is made, and after Disconnect, there is no source and nothing happens.
        if (m_source == nullptr)
            return;
        const char* url = m_source->GetValue();
        // The scheme is checked here rather than at parse time because a string object's text can
        // change later; literals pass through the same check.
        if (IsOpenableUrl(url))
            System::OpenDocument(url, nullptr);
    }
    // Keeps the address alone, so the string must outlive this command or Disconnect must come
    // first.
    void Connect(IConstString& source) override { m_source = &source; }
    void Disconnect() override { m_source = nullptr; }

private:
    IConstString* m_source = nullptr;
};

// Runs an action each time its event fires.
//
// The event may fire on any thread, while pausing and resuming come from
// the model's thread, so the paused and pending flags and the count of open
// skin gestures are atomic. A run posted to the model thread holds a token
// rather than the trigger: the trigger clears the token when it goes, and a
// run that arrives later does nothing. Posted runs and the trigger's
// teardown both happen on the model thread.
class CActionTrigger : public virtual DataModel::IDisconnectAndPause, public virtual Core::ICommand
{
public:
    // Both pointers may be null: without an invoker an async trigger runs directly, and without a
    // gesture none is held open.
    CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* gesture)
        : m_invoker(invoker), m_gesture(gesture), m_token(std::make_shared<CToken>(this))
    {
    }
    CActionTrigger(const CActionTrigger&) = delete;
    CActionTrigger& operator=(const CActionTrigger&) = delete;
    // The condition belongs to the model (the element's triggers share it).
    ~CActionTrigger() override { m_token->trigger.store(nullptr); }

    // Detaches the event first so that it starts no further runs, then clears the action so that a
    // run already posted finds nothing to execute. Run looks at the condition only when there is
    // an action, so the condition pointer can stay set.
    void Disconnect() override
    {
        SetEventProvider(nullptr);
        m_action = nullptr;
        if (m_condition != nullptr)
            m_condition->Disconnect();
        // Runs that were posted but will not come before the model goes
        // must not leave the skin's edit gesture open.
        while (m_gesture != nullptr && m_gestureCount.load() > 0)
            EndGesture();
        // From here on EndGesture returns at once, so a posted run that still arrives cannot close
        // a capture that the loop above has already closed.
        m_gesture = nullptr;
    }

    void SetPaused(bool paused) override
    {
        // Setting the same state twice does nothing. The paused flag is cleared before the pending
        // flag is taken, while Defer sets pending and then looks at paused again. In whatever
        // order the two threads interleave, one side gets true from the exchange, so a request is
        // neither lost nor run twice. Three events during a pause give one run on resume.
        if (m_paused.exchange(paused) == paused)
            return;
        // Every request that came while paused makes one run.
        if (!paused && m_pending.exchange(false))
            Execute();
    }

    void Execute() override
    {
        // Comes before the gesture is touched, so a request put off by a pause holds no capture
        // open while it waits.
        if (Defer())
            return;
        bool opened = false;
        if (m_gesture != nullptr && m_gesture->IsCaptured())
        {
            // Keeps an edit gesture in progress open until the action ran.
            ++m_gestureCount;
            // The capture nests inside the one in progress. If the user's edit ends before a
            // posted run arrives, the gesture stays open until that run calls EndGesture.
            m_gesture->BeginCapture();
            opened = true;
        }
        if (m_async && m_invoker != nullptr)
        {
            // The run takes over the duty to close the capture, through its opened flag; this call
            // must not close it as well.
            m_invoker->InvokeAsync(new CPostedRun(m_token, opened), true);
            return;
        }
        Run(opened);
    }

    // Drops the old subscription before taking the new one, so the trigger listens to one event at
    // a time. Null just unsubscribes, which is how Disconnect uses it.
    void SetEventProvider(Core::IEventProvider* event)
    {
        if (m_event != nullptr)
            m_event->DisconnectAll(this);
        m_event = event;
        if (m_event != nullptr)
            m_event->Connect(static_cast<Core::ICommand&>(*this));
    }
    void SetAction(IConstAction* action) { m_action = action; }
    void SetCondition(ICondition* condition) { m_condition = condition; }
    void SetAsync(bool async) { m_async = async; }

private:
    // Shared by the trigger and its posted runs. The shared pointer keeps the token alive for a
    // late run, while the null in it tells that run that the trigger is gone.
    struct CToken
    {
        explicit CToken(CActionTrigger* owner) : trigger(owner) {}
        std::atomic<CActionTrigger*> trigger;
    };

    class CPostedRun : public virtual Core::ICommand
    {
    public:
        CPostedRun(std::shared_ptr<CToken> token, bool opened) : m_token(std::move(token)), m_opened(opened) {}
        void Execute() override
        {
            if (CActionTrigger* trigger = m_token->trigger.load())
                trigger->Run(m_opened);
        }

    private:
        std::shared_ptr<CToken> m_token;
        bool m_opened;
    };

    // While paused, notes the request and answers true. A resume that
    // happened between the check and the note takes the request back.
    bool Defer()
    {
        // A loop rather than a single test, because a new pause may begin right after the request
        // was taken back. False means that the caller itself has to do the run.
        while (m_paused.load())
        {
            // Noted before paused is read again: in the other order a resume could fall between
            // the two steps, find nothing pending and leave the request waiting for the next pause
            // to end.
            m_pending.store(true);
            if (m_paused.load())
                return true;
            if (!m_pending.exchange(false))
                return true; // the resume took it and runs it
        }
        return false;
    }

    void Run(bool opened)
    {
        // Asked again although Execute has asked already, since a pause may have begun between
        // posting and arrival.
        if (!Defer() && m_action != nullptr)
        {
            bool run = true;
            if (m_condition != nullptr)
            {
                const double value = m_condition->GetValue();
                // Evaluated when the run happens, not when the event fired. Values such as 1, -1
                // or 0.5 let the action run; 0 blocks it. NaN needs its own test because it
                // compares unequal to 0.
                run = value != 0.0 && !std::isnan(value);
            }
            if (run)
                m_action->Execute();
        }
        // Also when the run was put off: the resume opens a gesture of its
        // own if one is in progress then.
        if (opened)
            EndGesture();
    }

    void EndGesture()
    {
        if (m_gesture == nullptr)
            return;
        // Claims one open capture before closing it. A failed exchange reloads the count, so the
        // loop ends either with a claim or at zero. With a count of 2, two calls close one capture
        // each and a third closes none, which keeps EndCapture calls from outnumbering this
        // trigger's BeginCapture calls.
        int open = m_gestureCount.load();
        while (open > 0 && !m_gestureCount.compare_exchange_weak(open, open - 1))
        {
        }
        if (open > 0)
            m_gesture->EndCapture();
    }

    Core::IEventProvider* m_event = nullptr;
    IConstAction* m_action = nullptr;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_pending{false};
    bool m_async = false;
    System::IThreadInvoker* m_invoker;
    ICondition* m_condition = nullptr;
    Core::ICapture* m_gesture;
    // Captures this trigger has begun and not yet ended; several can be open when async runs queue
    // up.
    std::atomic<int> m_gestureCount{0};
    std::shared_ptr<CToken> m_token;
};

// A periodic event on the model's timer provider.
class CAppEngineTimer : public virtual Core::IRefreshTime,
                        public virtual Core::IEnable,
                        public virtual Core::ICommand
{
public:
    explicit CAppEngineTimer(System::ITimerProvider* timers) : m_timers(timers) {}
    CAppEngineTimer(const CAppEngineTimer&) = delete;
    CAppEngineTimer& operator=(const CAppEngineTimer&) = delete;
    ~CAppEngineTimer() override
    {
        // Silenced first, so that stopping the timer below does not call listeners from a
        // destructor. SetEnabled then stops a running timer, which the provider knows by this
        // object's address.
        m_enabledChangedEvent.EnableNotifications(false);
        SetEnabled(false);
    }

    void SetRefreshTime(int periodMs) override
    {
        if (periodMs == m_period)
            return;
        m_period = periodMs;
        // A running timer has to be restarted to take the new period: going from 100 to 50 while
        // enabled stops it and starts it at 50. A disabled one just stores the value for
        // SetEnabled to use.
        if (m_enabled && m_timers != nullptr)
        {
            m_timers->StopTimer(this, false);
            m_timers->StartTimer(m_period, this);
        }
    }
    int GetRefreshTime() const override { return m_period; }

    Core::IEventProvider& GetElapsedEvent() { return m_elapsedEvent; }

    void SetEnabled(bool enabled) override
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        if (m_timers != nullptr)
        {
            if (m_enabled)
                m_timers->StartTimer(m_period, this);
            else
                m_timers->StopTimer(this, false);
        }
        // Sent after the flag and the timer have changed, so a listener that asks IsEnabled gets
        // the new state. Without a timer provider the flag still changes and is announced, but no
        // timer is started.
        m_enabledChangedEvent.Notify();
    }
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }

    // One tick.
    void Execute() override { m_elapsedEvent.Notify(); }

private:
    mutable Core::CEventProvider m_enabledChangedEvent;
    Core::CEventProvider m_elapsedEvent;
    System::ITimerProvider* m_timers;
    int m_period = 0;
    bool m_enabled = false;
};

// A script command of the engine, null in pre-compile mode (the action then
// does nothing).
Core::ICommand* CreateScriptCommand(CSkinModelFactory& factory, IAppScriptEngine& engine, const char* script,
                                    const char* ownerId)
{
    // Callers wrap the result in a CAction either way, so the ids and links of the skin are built
    // the same in both modes.
    if (factory.IsPreCompileMode())
        return nullptr;
    CSkinParser& parser = factory.GetParser();
    return engine.CreateScriptCommand(script != nullptr ? script : "", ownerId, parser.GetCurrentFilePath(),
                                      parser.GetCurrentLineNumber() - 1);
}

bool OnFunctionInvokeAction(CSkinModelFactory& factory, const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
        LogError(factory, "Cannot create action, id field is empty.");
        return false;
    }
    // An action nobody requires is skipped and counts as success. The checks below are therefore
    // made for required actions alone, and an unknown function in an unused element is not
    // reported.
    if (!factory.GetRequiredIds().Contains(id))
        return true;
    const char* function = attributes.GetValue("function");
    if (IsEmptyText(function))
    {
        LogError(factory, "Cannot create action, 'function' field is empty.");
        return false;
    }
    if (std::strcmp(function, "OpenUrl") != 0)
    {
        LogError(factory, function, ": unkown function");
        return false;
    }
    const char* url = attributes.GetValue("arg_url");
    if (url == nullptr)
    {
        LogError(factory, "Cannot create action, 'arg_url' field is empty.");
        return false;
    }
    ISkinModel& model = factory.GetModel();
    COpenUrlFunctionWrapperCommand* command = new COpenUrlFunctionWrapperCommand();
    model.AddDisconnectable(command, false);
    if (CSkinModelFactory::IsQuotedLiteral(url))
    {
        // Strips the quotes: a literal of 10 characters, quotes included, gives the 8 between
        // them. The subtraction needs at least two characters, which is why it stays behind the
        // IsQuotedLiteral test.
        const std::string text(url + 1, std::strlen(url) - 2);
        DataModel::Objects::CConstCaptureString* literal = new DataModel::Objects::CConstCaptureString(text.c_str());
        // The command stores just the address of the string, so the model takes the literal over
        // and keeps it alive.
        model.AdoptObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CConstCaptureString>(literal));
        command->Connect(*literal);
    }
    else
    {
        // Text without quotes is the id of a string object. The link is queued rather than made
        // here, and until it is made the command does nothing.
        factory.QueueLinkCommand(new TConnectByRefCommand<COpenUrlFunctionWrapperCommand, IConstString>(
            factory.GetObjects(), command, &COpenUrlFunctionWrapperCommand::Connect, url));
    }
    return model.AddAction(id, new CAction(command, true), &factory.GetRequiredIds(), true);
}

bool OnAction(CSkinModelFactory& factory, const Attributes& attributes)
{
    const char* type = attributes.GetValue("type");
    // Tested before the registered types, so a custom type registered under this name would not be
    // reached.
    if (type != nullptr && std::strcmp(type, "Script") == 0)
    {
        IAppScriptEngine* engine = factory.GetScriptEngine();
        if (engine == nullptr)
        {
            LogError(factory, "no script engine available, cannot use script actions.");
            return false;
        }
        const char* id = attributes.GetValue("id");
        if (IsEmptyText(id))
        {
            LogError(factory, "cannot create script action, id field is empty");
            return false;
        }
        // Done before the test for the action's own id, so the listed ids are added even when this
        // action is then skipped.
        factory.AddIdsFromList(attributes.GetValue("requires"), &factory.GetExposedIds());
        if (!factory.GetRequiredIds().Contains(id))
            return true;
        Core::ICommand* command = CreateScriptCommand(factory, *engine, attributes.GetValue("script"), id);
        CAction* action = new CAction(command, true);
        factory.SetupEnabledAttribute(*action, attributes, nullptr);
        factory.ReadObjectInfoAttributes(action->GetInfo(), attributes, nullptr);
        const bool result = factory.GetModel().AddDisconnectableAction(id, action, &factory.GetRequiredIds(), true);
        factory.RegisterPersistenceAttributes(id, attributes);
        return result;
    }
    if (const CCustomActionEntry* entry = factory.GetCustomActionFactories().Find(type))
        return CreateCustomAction(*entry, attributes);
    LogError(factory, type, ": unkown action type");
    return false;
}

bool OnActionTrigger(CSkinModelFactory& factory, const Attributes& attributes)
{
    const char* actionId = attributes.GetValue("action_id");
    const char* script = attributes.GetValue("script");
    if (IsEmptyText(actionId) && IsEmptyText(script))
    {
        LogError(factory, "Cannot create action trigger: empty 'action_id' and 'script' attributes.");
        return false;
    }
    const char* eventId = attributes.GetValue("event_id");
    const char* eventIds = attributes.GetValue("event_ids");
    if (IsEmptyText(eventId) && IsEmptyText(eventIds))
    {
        LogError(factory, "Cannot create action trigger: 'event_id' field is empty.");
        return false;
    }
    ISkinModel& model = factory.GetModel();

    // One script action serves all triggers of the element. When a script attribute is present,
    // action_id is not linked.
    CAction* scriptAction = nullptr;
    if (script != nullptr)
    {
        IAppScriptEngine* engine = factory.GetScriptEngine();
        if (engine == nullptr)
        {
            LogError(factory, "no script engine available, cannot use script actions.");
            return false;
        }
        else
        {
            factory.AddIdsFromList(attributes.GetValue("requires"), &factory.GetExposedIds());
            scriptAction = new CAction(CreateScriptCommand(factory, *engine, script, nullptr), true);
            model.AddDisconnectable(scriptAction, true);
        }
    }

    bool result = true;
    CFormulaParam* condition = nullptr;
    const char* formula = attributes.GetValue("condition_formula");
    if (!factory.IsFormulaWithinLimits(formula))
        result = false;
    else if (formula != nullptr)
    {
        Math::TIParametrizedFunction<Math::IConstant>* function = Math::BuildParametrizedConstantFromFormula(formula);
        if (function == nullptr)
        {
            LogError(factory, "Cannot create action trigger, invalid condition formula.");
            result = false;
        }
        else
        {
            // Shared by every trigger of the element: the model owns it and
            // frees it once, after the triggers are disconnected.
            condition = new CFormulaParam(function);
            model.AdoptObject(new CoreUtilities::TDestroyAdapter<CFormulaParam>(condition));
            // The formula's parameters are connected through the queue too, not while the element
            // is being read.
            factory.QueueFormulaParamConnections(*condition);
        }
    }

    const bool async = CNamedAttributesUtilities::IsValueEqual(attributes, "async", "true");
    // A filled event_ids wins over event_id, and both are split at semicolons: "a;b" makes one
    // trigger for a and one for b.
    const Core::CCharString events(!IsEmptyText(eventIds) ? eventIds : eventId);
    Core::CCharStringTokenizer tokens(events, ';');
    for (tokens.GoFirst(); !tokens.IsAtEnd(); tokens.GoNext())
    {
        // Each event gets its own trigger, with its own pause, pending and gesture state; the
        // action and the condition are common to them.
        CActionTrigger* trigger = new CActionTrigger(model.GetThreadInvoker(), factory.GetSkinGesture());
        model.AddLink(trigger, true);
        trigger->SetAsync(async);
        trigger->SetCondition(condition);
        if (scriptAction != nullptr)
            trigger->SetAction(scriptAction);
        else
            factory.QueueLinkCommand(new TConnectCommand<CActionTrigger, IConstAction>(
                factory.GetObjects(), trigger, &CActionTrigger::SetAction, actionId));
        // Queued after the action's link. An event that arrives while no action is set runs
        // nothing.
        factory.QueueLinkCommand(new TConnectCommand<CActionTrigger, Core::IEventProvider>(
            factory.GetObjects(), trigger, &CActionTrigger::SetEventProvider, tokens.GetString()));
    }
    return result;
}

bool OnTimer(CSkinModelFactory& factory, const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
        LogError(factory, "Cannot create timer, id field is empty.");
        return false;
    }
    ISkinModel& model = factory.GetModel();
    CAppEngineTimer* timer = new CAppEngineTimer(model.GetTimerProvider());
    // Adopted first, so that it outlives its sub-parameters: one whose id is
    // taken is never disconnected and lets go of the timer only when the
    // model destroys it, newest first.
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<CAppEngineTimer>(timer));
    // The period first: enabling starts the timer on the period it has then.
    bool result = factory.SetupRefreshTimeAttribute(*timer, attributes, nullptr);
    // The call stands before the && so that it is made even if the period failed; the same order
    // is used for the event below. One bad attribute thus fails the element without hiding errors
    // in the others.
    result = factory.SetupEnabledAttribute(*timer, attributes, nullptr) && result;
    Core::CCharString elapsed(id);
    // A timer with the id "blink" offers its tick as "blink.elapsed".
    elapsed.Append(".elapsed");
    result = model.AddEventProvider(elapsed.GetString(), &timer->GetElapsedEvent(), &factory.GetRequiredIds(), false) &&
             result;
    return result;
}

// Adapts a plain function to the parser's handler interface. It holds a reference to the factory,
// which must therefore outlive it.
class CElementHandler : public virtual CSkinParser::IStartHandler
{
public:
    typedef bool (*Handler)(CSkinModelFactory&, const Attributes&);
    CElementHandler(CSkinModelFactory& factory, Handler handler) : m_factory(factory), m_handler(handler) {}
    bool Execute(const Attributes& attributes) override { return m_handler(m_factory, attributes); }

private:
    CSkinModelFactory& m_factory;
    Handler m_handler;
};

} // namespace

bool IsOpenableUrl(const char* text)
{
    if (text == nullptr)
        return false;
    for (const char* scheme : {"http:", "https:", "mailto:"})
    {
        if (strncasecmp(text, scheme, std::strlen(scheme)) == 0)
            return true;
    }
    return false;
}

void RegisterActionElementHandlers(CSkinModelFactory& factory)
{
    // A new element needs a function with the Handler signature and a row here; the loop below
    // gives each row its own handler object.
    const struct
    {
        const char* name;
        CElementHandler::Handler handler;
    } elements[] = {
        {"FUNCTION_INVOKE_ACTION", &OnFunctionInvokeAction},
        {"ACTION", &OnAction},
        {"ACTION_TRIGGER", &OnActionTrigger},
        {"TIMER", &OnTimer},
    };
    for (const auto& element : elements)
        factory.GetParser().AddElementStartHandler(element.name, new CElementHandler(factory, element.handler));
}

} // namespace AppEngine
} // namespace Tavrel
