#pragma once

// A till signed in with settings that name no model, as the local stack's are, for the AI
// entries' screens: the app's own model road and batch speech over that session, "aiApiUrl"
// pointing at a gateway fake that counts every request reaching it.

#include "fake_lambda_service.h"
#include "signed_in_session.h"

#include "base/di/provider.h"
#include "core/session/auth_providers.h"
#include "features/ai/services/llm_provider.h"

#include <QJsonObject>

#include <memory>
#include <vector>

namespace brelvo::test {

struct UnsetAi {
    enum class Missing { model, speech };

    // `speech`: the model is named (the gateway's road) but "voiceSamplesBucket" is left out.
    explicit UnsetAi(Missing missing = Missing::model)
    {
        gateway.serve(QStringLiteral("/ai"));
        QJsonObject settings = FakeSignInService::fullSettings();
        settings.insert(QStringLiteral("aiApiUrl"), gateway.baseUrl().toString() + QStringLiteral("/ai"));
        if (missing == Missing::speech) {
            settings.insert(QStringLiteral("aiRoute"), QStringLiteral("gateway"));
            settings.remove(QStringLiteral("voiceSamplesBucket"));
        }
        session.service.setSettings(settings);
        session.signIn();
        gateway.acceptCredentials(runTask(session.provider.retrieve()));
    }

    // The session, for a screen's container (which binds its own clock and site).
    Override credentials()
    {
        return awsCredentialProviderProvider.overrideWithValue(
            std::shared_ptr<AwsCredentialProvider>(&session.provider, [](auto*) {}));
    }

    SignedInSession session;
    FakeLambdaService gateway;
};

// What a voice entry shows at its microphone for each setting left out.
struct UnsetAiCase {
    const char* name;
    UnsetAi::Missing missing;
    QString shown;
};
inline std::vector<UnsetAiCase> unsetAiCases()
{
    const QString notSetUp = QStringLiteral("The AI assistant is not set up for this shop. ");
    return {{"no model", UnsetAi::Missing::model, notSetUp + AiNotSetUpException::modelSettings},
            {"no speech", UnsetAi::Missing::speech, notSetUp + AiNotSetUpException::speechSettings}};
}

}  // namespace brelvo::test
