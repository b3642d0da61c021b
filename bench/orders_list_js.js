// The yardstick of the orders list of a day: AWS's own JavaScript client reading the same range
// of order items (every page, newest first, consistent), bare and with each item made a plain
// object by util-dynamodb's unmarshall. Prints one JSON line of the median seconds of each.
//   node bench/orders_list_js.js <endpoint> <table> <pk> <low sk> <high sk> <repetitions>
const path = require('path');
const modules = path.join(__dirname, '../tools/devstack/node_modules/@aws-sdk');
const { DynamoDBClient, QueryCommand } = require(path.join(modules, 'client-dynamodb'));
const { unmarshall } = require(path.join(modules, 'util-dynamodb'));

async function main() {
  const [endpoint, table, pk, low, high, repetitionsText] = process.argv.slice(2);
  const client = new DynamoDBClient({
    endpoint, region: 'ap-southeast-2', maxAttempts: 1,
    credentials: { accessKeyId: 'BRELVOBENCH', secretAccessKey: 'localsecret' },
  });
  // The request of the order list's read (CartsRemoteRepository::fetchCarts).
  const queryAll = async (decode) => {
    const items = [];
    let startKey;
    do {
      const page = await client.send(new QueryCommand({
        TableName: table,
        KeyConditionExpression: '#pk = :pk AND #sk between :a and :b',
        ExpressionAttributeNames: { '#pk': 'pk', '#sk': 'sk' },
        ExpressionAttributeValues: { ':pk': { S: pk }, ':a': { S: low }, ':b': { S: high } },
        ConsistentRead: true,
        ScanIndexForward: false,
        ExclusiveStartKey: startKey,
      }));
      for (const item of page.Items)
        items.push(decode ? unmarshall(item) : item);
      startKey = page.LastEvaluatedKey;
    } while (startKey);
    return items;
  };
  const median = async (decode) => {
    const seconds = [];
    for (let i = 0; i < Number(repetitionsText); ++i) {
      const start = process.hrtime.bigint();
      await queryAll(decode);
      seconds.push(Number(process.hrtime.bigint() - start) / 1e9);
    }
    seconds.sort((a, b) => a - b);
    return seconds[Math.floor(seconds.length / 2)];
  };
  // A first untimed read opens the connection and warms the peer and the JIT.
  await queryAll(true);
  const query = await median(false);
  const decoded = await median(true);
  console.log(JSON.stringify({ query_seconds: query, query_unmarshall_seconds: decoded }));
}

main().catch((error) => { console.error(error.message); process.exit(1); });
