// The same work as bench_dynamo, done by AWS's own JavaScript client: 1,000 sequential puts and
// 1,000 gets against DynamoDB Local. Prints one JSON line of requests per second.
//   node bench/dynamo_js_client.js <endpoint> <table>
const path = require('path');
const { DynamoDBClient, PutItemCommand, GetItemCommand } =
  require(path.join(__dirname, '../tools/devstack/node_modules/@aws-sdk/client-dynamodb'));

async function main() {
  const [endpoint, table] = process.argv.slice(2);
  const client = new DynamoDBClient({
    endpoint, region: 'ap-southeast-2', maxAttempts: 1,
    credentials: { accessKeyId: 'BRELVOBENCH', secretAccessKey: 'localsecret' },
  });
  const count = 1000;
  const item = (i) => ({ pk: { S: 'SITE#bench' }, sk: { S: `JSORDER#${i}` }, total: { N: '12.5' },
                         lines: { N: String(i) }, note: { S: 'two flat whites' } });
  let start = process.hrtime.bigint();
  for (let i = 0; i < count; ++i)
    await client.send(new PutItemCommand({ TableName: table, Item: item(i) }));
  const putSeconds = Number(process.hrtime.bigint() - start) / 1e9;
  start = process.hrtime.bigint();
  for (let i = 0; i < count; ++i)
    await client.send(new GetItemCommand({ TableName: table,
                                           Key: { pk: { S: 'SITE#bench' }, sk: { S: `JSORDER#${i}` } } }));
  const getSeconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(JSON.stringify({ puts_per_second: count / putSeconds, gets_per_second: count / getSeconds }));
}

main().catch((error) => { console.error(error.message); process.exit(1); });
