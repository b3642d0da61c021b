// The yardstick of the change queue's drain: the same conditional puts, sent by AWS's own
// JavaScript client with a fixed number in flight, one PutItem each or, with "transact", as
// TransactWriteItems of 100. With a number of clients, the sends in flight are shared among that
// many clients on threads of their own, so one client's own cost a request does not bound what
// the peer takes. Prints one JSON line of puts per second.
//   node bench/sync_drain_js.js <endpoint> <table> <count> <in flight> [single|transact] [clients]
const path = require('path');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');
const { DynamoDBClient, PutItemCommand, TransactWriteItemsCommand } =
  require(path.join(__dirname, '../tools/devstack/node_modules/@aws-sdk/client-dynamodb'));

// The item and condition of the drain's repository (bench/sync_bench.cpp).
const item = (table, prefix, i) => ({
  TableName: table,
  Item: { pk: { S: 'SITE#A' }, sk: { S: `LEDGER#${prefix}${i}` }, amount: { N: '4.5' } },
  ConditionExpression: 'attribute_not_exists(pk)',
});

const clientOf = (endpoint) => new DynamoDBClient({
  endpoint, region: 'ap-southeast-2', maxAttempts: 1,
  credentials: { accessKeyId: 'BRELVOBENCH', secretAccessKey: 'localsecret' },
});

// Sends `count` puts named by `prefix`, taking the next from `claim` until none are left.
async function sendAll(client, { table, count, inFlight, batch }, prefix, claim) {
  const send = (from) => {
    if (batch === 1)
      return client.send(new PutItemCommand(item(table, prefix, from)));
    const puts = [];
    for (let i = from; i < Math.min(from + batch, count); ++i)
      puts.push({ Put: item(table, prefix, i) });
    return client.send(new TransactWriteItemsCommand({ TransactItems: puts }));
  };
  const worker = async () => {
    for (let from = claim(batch); from < count; from = claim(batch))
      await send(from);
  };
  await Promise.all(Array.from({ length: inFlight }, worker));
}

// One counter shared by every client of a run, so each put is sent once.
const claimFrom = (counter) => (batch) => Atomics.add(counter, 0, batch);

async function main() {
  const [endpoint, table, countText, inFlightText, mode, clientsText] = process.argv.slice(2);
  const run = { endpoint, table, count: Number(countText), batch: mode === 'transact' ? 100 : 1 };
  const clients = Number(clientsText || 1);
  const inFlight = Number(inFlightText);
  const counters = { w: new Int32Array(new SharedArrayBuffer(4)), c: new Int32Array(new SharedArrayBuffer(4)) };
  // As the drain does: a first untimed run opens the connections and warms the peer.
  if (clients === 1) {
    const client = clientOf(endpoint);
    await sendAll(client, { ...run, inFlight }, 'w', claimFrom(counters.w));
    const start = process.hrtime.bigint();
    await sendAll(client, { ...run, inFlight }, 'c', claimFrom(counters.c));
    console.log(JSON.stringify({ puts_per_second: run.count / (Number(process.hrtime.bigint() - start) / 1e9) }));
    return;
  }
  const workers = Array.from({ length: clients }, (_, k) => {
    const share = Math.floor(inFlight / clients) + (k < inFlight % clients ? 1 : 0);
    return new Worker(__filename, { workerData: { run: { ...run, inFlight: share }, counters } });
  });
  const everyWorker = (prefix) => Promise.all(workers.map((w) => new Promise((resolve, reject) => {
    w.once('message', resolve);
    w.once('error', reject);
    w.postMessage(prefix);
  })));
  await everyWorker('w');
  const start = process.hrtime.bigint();
  await everyWorker('c');
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(JSON.stringify({ puts_per_second: run.count / seconds }));
  await Promise.all(workers.map((w) => w.terminate()));
}

if (isMainThread) {
  main().catch((error) => { console.error(error.message); process.exit(1); });
} else {
  const { run, counters } = workerData;
  const client = clientOf(run.endpoint);
  parentPort.on('message', (prefix) => {
    sendAll(client, run, prefix, claimFrom(counters[prefix])).then(() => parentPort.postMessage('done'), (error) => {
      throw error;
    });
  });
}
