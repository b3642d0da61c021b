"""Checks AWS Signature Version 4 of requests the fakes received, with botocore's signer.

One JSON request per line on stdin; one JSON line back: {"problem": null} when the signature
is right, else the reason. Only the headers the request names as signed take part, as a
service would see it. The query is decoded and encoded once, as AWS does on its side; the path
is taken as received ("url" holds the request target as it arrived).
"""
import base64
import hashlib
import json
import sys
from urllib.parse import unquote, urlsplit, urlunsplit

from botocore.auth import S3SigV4Auth, SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials


def check(req):
    headers = {name.lower(): value for name, value in req["headers"]}
    authorization = headers.get("authorization")
    if not authorization:
        return "no Authorization header"
    algorithm, _, rest = authorization.partition(" ")
    if algorithm != "AWS4-HMAC-SHA256":
        return "algorithm " + algorithm
    fields = dict(part.strip().split("=", 1) for part in rest.split(","))
    key_id, day, region, service, terminator = fields["Credential"].split("/")
    if (region, service, terminator) != (req["region"], req["service"], "aws4_request"):
        return "credential scope %s/%s/%s" % (region, service, terminator)
    if key_id != req["accessKeyId"]:
        return "access key " + key_id
    signed = fields["SignedHeaders"].split(";")
    for needed in ("host", "x-amz-date", "content-type"):
        if needed not in signed:
            return needed + " is not signed"
    amz_date = headers.get("x-amz-date", "")
    if not amz_date.startswith(day):
        return "x-amz-date %s outside the scope's day %s" % (amz_date, day)
    token = req.get("token") or None
    if token and (headers.get("x-amz-security-token") != token or "x-amz-security-token" not in signed):
        return "session token missing or unsigned"
    missing = [name for name in signed if name not in headers]
    if missing:
        return "signed headers not received: " + ",".join(missing)
    body = base64.b64decode(req["body"])
    if service == "s3":
        declared = headers.get("x-amz-content-sha256")
        if declared is None or "x-amz-content-sha256" not in signed:
            return "x-amz-content-sha256 missing or unsigned"
        if declared != "UNSIGNED-PAYLOAD" and declared != hashlib.sha256(body).hexdigest():
            return "x-amz-content-sha256 is not the body's hash"
    parts = urlsplit(req["url"])
    params = [tuple(unquote(part) for part in pair.partition("=")[::2]) for pair in parts.query.split("&") if pair]
    request = AWSRequest(method=req["method"], url=urlunsplit(parts._replace(query="")), data=body,
                         headers={name: headers[name] for name in signed}, params=params)
    request.context["timestamp"] = amz_date
    kind = S3SigV4Auth if service == "s3" else SigV4Auth
    signer = kind(Credentials(key_id, req["secret"], token), service, region)
    canonical = signer.canonical_request(request)
    expected = signer.signature(signer.string_to_sign(request, canonical), request)
    if expected != fields["Signature"]:
        return "signature differs; botocore's canonical request:\n" + canonical
    return None


# Importing botocore can take seconds on a loaded machine: say when requests can be checked, so
# the fakes answer their clients well inside the clients' timeouts.
print("ready", flush=True)
for line in sys.stdin:
    try:
        problem = check(json.loads(line))
    except Exception as error:  # a malformed header is a wrong signature too
        problem = "unreadable signature: %r" % (error,)
    print(json.dumps({"problem": problem}), flush=True)
