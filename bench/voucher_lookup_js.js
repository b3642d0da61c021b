// The yardstick of the voucher look-up by code: the same two keyed reads, the code's claim and
// then its voucher, sent by AWS's own JavaScript client one look-up after another. The codes
// come one a line from a file. Prints one JSON line of look-ups per second.
//   node bench/voucher_lookup_js.js <endpoint> <table> <site> <codes file>
const fs = require('fs');
const path = require('path');
const { DynamoDBClient, GetItemCommand } =
  require(path.join(__dirname, '../tools/devstack/node_modules/@aws-sdk/client-dynamodb'));

async function main() {
  const [endpoint, table, site, codesFile] = process.argv.slice(2);
  const codes = fs.readFileSync(codesFile, 'utf8').split('\n').filter((line) => line.length > 0);
  const client = new DynamoDBClient({
    endpoint, region: 'ap-southeast-2', maxAttempts: 1,
    credentials: { accessKeyId: 'BRELVOBENCH', secretAccessKey: 'localsecret' },
  });
  const pk = { S: `SITE#${site}` };
  const lookUp = async (code) => {
    const claim = await client.send(new GetItemCommand({
      TableName: table, Key: { pk, sk: { S: `VCODE#${code}` } }, ConsistentRead: true }));
    if (!claim.Item)
      throw new Error(`no claim for ${code}`);
    const voucher = await client.send(new GetItemCommand({
      TableName: table, Key: { pk, sk: { S: `VOUCHER#${claim.Item.vId.S}` } }, ConsistentRead: true }));
    if (!voucher.Item)
      throw new Error(`no voucher for ${code}`);
  };
  // As the repository's run does: a first untimed pass opens the connection and warms the peer.
  for (const code of codes.slice(0, 50))
    await lookUp(code);
  const start = process.hrtime.bigint();
  for (const code of codes)
    await lookUp(code);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(JSON.stringify({ lookups_per_second: codes.length / seconds }));
}

main().catch((error) => { console.error(error.message); process.exit(1); });
