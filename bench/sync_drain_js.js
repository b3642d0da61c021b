// The yardstick of the change queue's drain: the same conditional puts, sent by AWS's own
// JavaScript client with a fixed number in flight, one PutItem each or, with "transact", as
// TransactWriteItems of 100. Prints one JSON line of puts per second.
//   node bench/sync_drain_js.js <endpoint> <table> <count> <in flight> [transact]
const path = require('path');
const { DynamoDBClient, PutItemCommand, TransactWriteItemsCommand } =
  require(path.join(__dirname, '../tools/devstack/node_modules/@aws-sdk/client-dynamodb'));

async function main() {
  const [endpoint, table, countText, inFlightText, mode] = process.argv.slice(2);
  const batch = mode === 'transact' ? 100 : 1;
  const count = Number(countText);
  const inFlight = Number(inFlightText);
  const client = new DynamoDBClient({
    endpoint, region: 'ap-southeast-2', maxAttempts: 1,
    credentials: { accessKeyId: 'BRELVOBENCH', secretAccessKey: 'localsecret' },
  });
  // The item and condition of the drain's repository (bench/sync_bench.cpp).
  const item = (prefix, i) => ({
    TableName: table,
    Item: { pk: { S: 'SITE#A' }, sk: { S: `LEDGER#${prefix}${i}` }, amount: { N: '4.5' } },
    ConditionExpression: 'attribute_not_exists(pk)',
  });
  const send = (prefix, from) => {
    if (batch === 1)
      return client.send(new PutItemCommand(item(prefix, from)));
    const puts = [];
    for (let i = from; i < Math.min(from + batch, count); ++i)
      puts.push({ Put: item(prefix, i) });
    return client.send(new TransactWriteItemsCommand({ TransactItems: puts }));
  };
  const sendAll = async (prefix) => {
    let next = 0;
    const worker = async () => {
      while (next < count) {
        const from = next;
        next += batch;
        await send(prefix, from);
      }
    };
    await Promise.all(Array.from({ length: inFlight }, worker));
  };
  // As the drain does: a first untimed run opens the connections and warms the peer.
  await sendAll('w');
  const start = process.hrtime.bigint();
  await sendAll('c');
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(JSON.stringify({ puts_per_second: count / seconds }));
}

main().catch((error) => { console.error(error.message); process.exit(1); });
